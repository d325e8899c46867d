#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"

namespace
{
CommonScriptingClasses LookUpCommonScriptingClasses()
{
    CommonScriptingClasses classes{};
    auto find = [](const char* name) { return ScriptingClassFromName("OrvexEngine", name); };
    classes.animationCurve = find("AnimationCurve");
    classes.bounds = find("Bounds");
    classes.color = find("Color");
    classes.color32 = find("Color32");
    classes.gradient = find("Gradient");
    classes.layerMask = find("LayerMask");
    classes.matrix4x4 = find("Matrix4x4");
    classes.monoBehaviour = find("MonoBehaviour");
    classes.engineObject = find("Object");
    classes.quaternion = find("Quaternion");
    classes.rect = find("Rect");
    classes.rectOffset = find("RectOffset");
    classes.scriptableObject = find("ScriptableObject");
    classes.vector2 = find("Vector2");
    classes.vector3 = find("Vector3");
    classes.vector4 = find("Vector4");
    classes.serializeField = find("SerializeField");
    classes.serializePrivateVariables = find("SerializePrivateVariables");
    classes.formerlySerializedAs = ScriptingClassFromName("OrvexEngine.Serialization", "FormerlySerializedAsAttribute");
    classes.iSerializationCallbackReceiver = find("ISerializationCallbackReceiver");
    classes.onBeforeSerialize = ScriptingClassFindMethod(classes.iSerializationCallbackReceiver, "OnBeforeSerialize", 0);
    classes.onAfterDeserialize =
        ScriptingClassFindMethod(classes.iSerializationCallbackReceiver, "OnAfterDeserialize", 0);
    return classes;
}
} // namespace

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    static const CommonScriptingClasses s_Classes = LookUpCommonScriptingClasses();
    return s_Classes;
}
