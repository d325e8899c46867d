#!/usr/bin/env python3
"""The sample Data checker's view of the sky scene: the written scene holds
every component the sky view needs with its references resolved, and a scene
that lacks a component, or whose reference points at no object, is named in
the checker's message.

    test_sky_scene_check.py <Data folder>
"""
import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Testing"))
import check_serialized_golden as checker  # noqa: E402

DATA_FOLDER = None


class SkySceneCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.objects = checker.read_described_file(os.path.join(DATA_FOLDER, "level0"))
        cls.names = checker.script_class_names(os.path.join(DATA_FOLDER, "globalgamemanagers.assets"))

    def components(self, name):
        return [path_id for path_id, (class_id, fields) in self.objects.items()
                if class_id == 114 and self.names.get(fields["m_Script"]["m_PathID"]) == name]

    def test_the_written_scene_holds_every_component_with_its_references(self):
        self.assertEqual([], checker.sky_scene_faults(self.objects, self.names))

    def test_a_missing_component_is_named(self):
        for name in ("CameraRig", "SceneController", "PathLineView", "GaugeDataView", "RemoteTexture",
                     "RemoteBlendTexture", "XmlCheck", "SceneLoader", "MessageSequence", "NameLogger", "TagProbe",
                     "PaletteIndexTag", "RotationBlender", "TextLayoutFixer", "EmptyMarker", "TextWidthScaler",
                     "TextObjectNamer", "TextScanProbe", "FadeListCollector", "IpLocationWeatherLookup"):
            with self.subTest(name=name):
                scene = dict(self.objects)
                for path_id in self.components(name):
                    del scene[path_id]
                faults = checker.sky_scene_faults(scene, self.names)
                self.assertIn("the sky scene has no %s" % name, faults)

    def test_a_reference_to_a_missing_object_is_named_with_its_field(self):
        cases = [("CameraRig", "zoomPivot", None), ("SceneController", "webRefs", 1),
                 ("LoadingController", "progressMaterial", None)]
        for name, field, element in cases:
            with self.subTest(name=name, field=field):
                scene = dict(self.objects)
                path_id = self.components(name)[0]
                class_id, fields = scene[path_id]
                fields = copy.deepcopy(fields)
                reference = fields[field] if element is None else fields[field][element]
                target = reference["m_PathID"]
                del scene[target]
                scene[path_id] = (class_id, fields)
                faults = checker.sky_scene_faults(scene, self.names)
                self.assertTrue(any(fault.startswith("%s %d: %s refers to a missing object" % (name, path_id, field))
                                    for fault in faults), faults)

    def test_a_touch_target_without_a_collider_is_named(self):
        scene = dict(self.objects)
        path_id = self.components("TouchTarget")[0]
        owner_id = scene[path_id][1]["m_GameObject"]["m_PathID"]
        class_id, owner = scene[owner_id]
        owner = copy.deepcopy(owner)
        owner["m_Component"] = [entry for entry in owner["m_Component"]
                                if scene[entry["second"]["m_PathID"]][0] != 65]
        scene[owner_id] = (class_id, owner)
        self.assertIn("TouchTarget %d: its object %r has no collider" % (path_id, owner["m_Name"]),
                      checker.sky_scene_faults(scene, self.names))

    def without_component(self, owner_id, class_id=None, script=None):
        """The scene with the owner's component of the class (or of the script class) taken off its object."""
        scene = dict(self.objects)
        kind, owner = scene[owner_id]
        owner = copy.deepcopy(owner)

        def kept(entry):
            component_class, fields = scene[entry["second"]["m_PathID"]]
            if script is not None:
                return component_class != 114 or self.names.get(fields["m_Script"]["m_PathID"]) != script
            return component_class != class_id
        owner["m_Component"] = [entry for entry in owner["m_Component"] if kept(entry)]
        scene[owner_id] = (kind, owner)
        return scene, owner["m_Name"]

    def test_a_snapshot_caption_without_its_receiver_is_named(self):
        path_id = self.components("SnapshotCaption")[0]
        owner_id = self.objects[path_id][1]["m_GameObject"]["m_PathID"]
        scene, name = self.without_component(owner_id, script="IdleHandler")
        handlers = [p for p in self.components("IdleHandler")
                    if self.objects[p][1]["m_GameObject"]["m_PathID"] == owner_id]
        for handler in handlers:
            del scene[handler]
        self.assertIn("SnapshotCaption %d: its object %r has no receiver of its message (IdleHandler)" % (path_id, name),
                      checker.sky_scene_faults(scene, self.names))

    def test_a_snapshot_card_without_a_renderer_is_named(self):
        path_id = self.components("SceneController")[0]
        card = self.objects[path_id][1]["snapshotCard"]["m_PathID"]
        owner_id = self.objects[card][1]["m_GameObject"]["m_PathID"]
        scene, name = self.without_component(owner_id, class_id=23)
        self.assertIn("SceneController %d: the snapshot card's object %r has no renderer" % (path_id, name),
                      checker.sky_scene_faults(scene, self.names))

    def test_a_short_reference_array_is_named(self):
        scene = dict(self.objects)
        path_id = self.components("SceneController")[0]
        class_id, fields = scene[path_id]
        fields = copy.deepcopy(fields)
        fields["loadingRefs"] = fields["loadingRefs"][:2]
        scene[path_id] = (class_id, fields)
        self.assertIn("SceneController %d: loadingRefs holds 2 references, fewer than 6" % path_id,
                      checker.sky_scene_faults(scene, self.names))

    def with_fields(self, scene, path_id, **changes):
        """The scene with the component's fields changed (each a value, or a function of the old value)."""
        class_id, fields = scene[path_id]
        fields = copy.deepcopy(fields)
        for field, change in changes.items():
            fields[field] = change(fields[field]) if callable(change) else change
        scene[path_id] = (class_id, fields)
        return scene

    def test_a_value_outside_the_scripts_rules_is_named(self):
        controller = self.components("SceneController")[0]
        colours = self.components("ColourHelper")[0]
        tag = self.components("PaletteIndexTag")[0]
        rig = self.components("CameraRig")[0]
        gyro = self.components("GyroParallax")[0]
        curve_with_one_key = lambda curves: curves[:22] + [dict(curves[22], m_Curve=curves[22]["m_Curve"][:1])] + \
            curves[23:]
        cases = [
            (controller, {"curves": lambda curves: curves[:28]}, "SceneController: 28 curves, fewer than 29"),
            (controller, {"curves": curve_with_one_key},
             "SceneController: curve 22, which the scripts read, has 1 keys"),
            (colours, {"palette": lambda palette: palette[:21]}, "ColourHelper: 21 palette colours, fewer than 22"),
            (tag, {"paletteIndex": 22}, "PaletteIndexTag %d: paletteIndex 22 leaves the palette" % tag),
            (rig, {"lookSmoothTime": 0.0}, "CameraRig %d: lookSmoothTime 0.0 is outside 0.01 to 2" % rig),
            (rig, {"zoom": 50.0}, "CameraRig %d: zoom 50.0 is outside its limits" % rig),
            (gyro, {"limit": {"x": 0.0, "y": 4.0, "z": 4.0}},
             "GyroParallax %d: limit {'x': 0.0, 'y': 4.0, 'z': 4.0} is outside 0 to 45 degrees" % gyro),
        ]
        for path_id, changes, fault in cases:
            with self.subTest(fault=fault):
                scene = self.with_fields(dict(self.objects), path_id, **changes)
                self.assertIn(fault, checker.sky_scene_faults(scene, self.names))

    def test_a_fader_against_the_choreography_is_named(self):
        controller = self.objects[self.components("SceneController")[0]][1]
        detail = controller["detailPanel"]["m_PathID"]
        banner = controller["reminderBack"]["m_PathID"]
        group = self.components("FadeGroup")[0]
        panel = self.objects[group][1]["panelA"]["m_PathID"]
        cases = [
            (detail, {"startHidden": 0}, "SceneController: the fader of detailPanel shows at start"),
            (banner, {"startHidden": 1}, "SceneController: the fader of reminderBack is hidden at start"),
            (panel, {"sprites": [], "textMeshes": [], "rendererObjects": [], "texts": []},
             "FadeGroup %d: the fader of panelA (%r) fades no items" %
             (group, checker.owner_of(self.objects, self.objects[panel][1]).get("m_Name"))),
        ]
        for path_id, changes, fault in cases:
            with self.subTest(fault=fault):
                scene = self.with_fields(dict(self.objects), path_id, **changes)
                self.assertIn(fault, checker.sky_scene_faults(scene, self.names))

    def test_a_component_cut_off_from_the_services_is_named(self):
        scene = dict(self.objects)
        for path_id in self.components("TouchTarget"):
            scene = self.with_fields(scene, path_id, dragTurnsGauge=0)
        self.assertIn("no TouchTarget hands its drags to the gauge (dragTurnsGauge)",
                      checker.sky_scene_faults(scene, self.names))
        remote = self.components("RemoteTexture")[0]
        scene = self.with_fields(dict(self.objects), remote, imageUrl="")
        self.assertIn("RemoteTexture %d: imageUrl is empty" % remote, checker.sky_scene_faults(scene, self.names))
        check = self.components("XmlCheck")[0]
        scene, _ = self.without_component(self.objects[check][1]["m_GameObject"]["m_PathID"], class_id=95)
        self.assertIn("XmlCheck %d: its object has no animator to ask for the check" % check,
                      checker.sky_scene_faults(scene, self.names))
        sequence = self.components("MessageSequence")[0]
        target = self.objects[sequence][1]["target"]["m_PathID"]
        scene, _ = self.without_component(target, script="RemoteImagePanel")
        self.assertIn("MessageSequence %d: its target has no receiver of its messages (RemoteImagePanel)" % sequence,
                      checker.sky_scene_faults(scene, self.names))


if __name__ == "__main__":
    DATA_FOLDER = sys.argv.pop(1)
    unittest.main()
