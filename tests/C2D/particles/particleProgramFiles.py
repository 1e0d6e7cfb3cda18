#!/usr/bin/env python3
"""Writes the effect files the particle program test loads, with the writer
of tests/fixtures/particles (make-files.py).

usage: particleProgramFiles.py FOLDER

Every effect has one emitter on ParticleCells frame 3 (rgb 80 155 220) whose
particles are born still at the effect's position: no emission force, no
speed, no offset, 16 x 16 units, fixed upright.
  still.eff    at (400, 120), particles living 100 s
  short.eff    at (160, 300), particles living 0.05 s
  still.scene  a scene holding still.eff's effect moved to (160, 120)"""
import os
import runpy
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))
_w = runpy.run_path(os.path.join(_HERE, "..", "..", "fixtures", "particles", "make-files.py"), run_name="particlefiles")
graph, emitter, effect_record = _w["graph"], _w["emitter"], _w["effect_record"]
scene_object, body, scene = _w["scene_object"], _w["body"], _w["scene"]


def still_emitter(life):
    edits = {
        "particlelife_base": graph(1000, 0, 1000, life),
        "quantity_base": graph(1000, 0, 1000, 50),
        "sizex_base": graph(1000, 0, 1000, 16), "sizey_base": graph(1000, 0, 1000, 16),
        "speed_base": graph(1000, 0, 1000, 0), "emissionforce_base": graph(1000, -1000, 1000, 0),
    }
    # flags: use effect emission off, the rest as the writer's defaults
    return emitter(3, graph_edits=edits, image_map="ParticleCells", frame=3, orientation=1,
                   flags=(0, 0, 0, 0, 0, 0, 0), collisions=0)


def still_effect(pos, life):
    so = scene_object(1, 12, body(pos=pos, size=(16.0, 16.0)), serial=1)
    return effect_record(2, so=so, emitters=(still_emitter(life),),
                         graph_edits={"emissionforce_base": graph(1000, -1000, 1000, 0)})


def main(folder):
    files = {
        "still.eff": still_effect((400.0, 120.0), 100),
        "short.eff": still_effect((160.0, 300.0), 0.05),
        "still.scene": scene(3, [("c2dParticleEffect", still_effect((160.0, 120.0), 100))], serial_counter=2),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
