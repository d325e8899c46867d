#!/usr/bin/env python3
"""Writes the stream bytes of the test controller constant to stdout.

Written from the stored layout alone (not from the engine's code), so the
engine's readers can be checked against an independent writer. The controller
is the fixture of the Kinetra controller-constant tests: one additive layer
over one state machine with a walk state (a 1D blend of two clips by "speed"
with a transition to run), a run state going to the entry selector, one
any-state transition on a trigger, and four parameters.

Usage: write_controller.py little|big
"""
import struct
import sys

NONE = 0xFFFFFFFF


class Stream:
    def __init__(self, order):
        self.order = order
        self.data = bytearray()

    def u32(self, value):
        self.data += struct.pack(self.order + "I", value)

    def i32(self, value):
        self.data += struct.pack(self.order + "i", value)

    def f32(self, value):
        self.data += struct.pack(self.order + "f", value)

    def flag(self, value):
        self.data += b"\x01" if value else b"\x00"

    def align(self):
        while len(self.data) % 4:
            self.data += b"\x00"

    def array(self, items, write):
        self.u32(len(items))
        for item in items:
            write(item)


def condition(s, mode, event, threshold):
    s.u32(mode)
    s.u32(event)
    s.f32(threshold)
    s.f32(0.0)  # exit time, carried only


def transition(s, destination, conditions, ident):
    s.array(conditions, lambda c: condition(s, *c))
    s.u32(destination)
    s.u32(ident ^ 0x5A5A5A5A)  # full path ID
    s.u32(ident)
    s.u32(0)  # user ID
    s.f32(0.25)  # duration
    s.f32(0.0)  # offset
    s.f32(0.9)  # exit time
    s.flag(False)  # has exit time
    s.flag(False)  # fixed duration
    s.align()
    s.i32(0)  # interruption source
    s.flag(True)  # ordered interruption
    s.flag(False)  # can transition to self
    s.align()


def node(s, blend_type, event_x, children, thresholds, clip):
    s.u32(blend_type)
    s.u32(event_x)
    s.u32(NONE)  # y parameter
    s.array(children, s.u32)
    s.array(thresholds, s.f32)  # 1D data
    for _ in range(5):  # 2D data: positions, magnitudes, pairs, factors, neighbour lists
        s.u32(0)
    s.u32(0)  # direct data: parameter IDs
    s.flag(False)
    s.align()
    s.u32(clip)
    s.f32(1.0)  # duration factor
    s.f32(0.0)  # cycle offset
    s.flag(False)  # mirror
    s.align()


def state(s, name, transitions, trees):
    s.array(transitions, lambda t: transition(s, *t))
    s.array([0] if trees else [-1], s.i32)
    s.u32(len(trees))
    for nodes in trees:
        s.array(nodes, lambda n: node(s, *n))
    s.u32(name)
    s.u32(name + 1)  # path
    s.u32(name + 2)  # full path
    for _ in range(4):  # tag, speed, mirror and cycle-offset parameters
        s.u32(0)
    s.f32(1.0)  # speed
    s.f32(0.0)  # cycle offset
    for value in (True, True, False, False):  # IK on feet, write defaults, loop, mirror
        s.flag(value)
    s.align()


def main():
    order = {"little": "<", "big": ">"}[sys.argv[1]]
    s = Stream(order)
    speed, grounded, jump, count = 0x1111, 0x2222, 0x3333, 0x4444

    # Layers.
    s.u32(1)
    s.u32(0)  # state machine
    s.u32(0)  # motion set
    for word in (0xFFFFFFFF, 0xFFFFFFFF, 3):  # body mask
        s.u32(word)
    s.u32(1)  # skeleton mask: one entry
    s.u32(0xABCD)
    s.f32(1.0)
    s.u32(7)  # binding
    s.i32(1)  # additive
    s.f32(1.0)  # default weight
    s.flag(True)  # IK pass
    s.flag(False)  # synced layer affects timing
    s.align()

    # State machines.
    s.u32(1)
    walk_tree = [(0, speed, [1, 2], [0.0, 1.0], NONE), (0, NONE, [], [], 0), (0, NONE, [], [], 1)]
    s.u32(2)
    state(s, 10, [(1, [(3, speed, 0.25)], 5)], [walk_tree])
    state(s, 20, [(30000, [], 6)], [])
    s.array([(0, [(1, jump, 0.0)], 7)], lambda t: transition(s, *t))
    s.u32(1)  # selectors
    s.u32(1)  # its transitions
    s.u32(0)  # destination
    s.u32(0)  # no conditions
    s.u32(99)  # full path ID
    s.flag(True)  # entry
    s.align()
    s.u32(0)  # default state
    s.u32(1)  # motion sets

    # Parameters: ID, channel ID, type, index.
    s.u32(4)
    for entry in ((speed, 0, 1, 0), (grounded, 0, 4, 0), (jump, 0, 9, 1), (count, 0, 3, 0)):
        for word in entry:
            s.u32(word)
    # Default values: bools, ints, floats, then no positions, rotations, scales.
    s.u32(2)
    s.flag(True)
    s.flag(False)
    s.align()
    s.array([3], s.i32)
    s.array([0.5], s.f32)
    for _ in range(3):
        s.u32(0)

    sys.stdout.buffer.write(bytes(s.data))


if __name__ == "__main__":
    main()
