#!/usr/bin/env python3
"""Compiles every stage of the demo's .shd files with the real HLSL tool chain: glslang's HLSL
front end with legalisation, then SPIR-V to GLSL 450. Sections are cut out the way the shader
loader cuts them (header, then a #line directive, then the section), so a compiler message names
the line of the file. Usage: check_shader_files.py GLSLANG SPIRV_CROSS FILE.shd..."""
import os
import subprocess
import sys
import tempfile

MARKERS = {"vert": "[Vertex shader]", "geom": "[Geometry shader]", "frag": "[Fragment shader]"}


def split(data):
    found = {stage: data.find(m) for stage, m in MARKERS.items()}
    starts = sorted(p for p in found.values() if p >= 0)
    header = data[:starts[0]] if starts and not data.startswith("[") else ""
    sections = {}
    for stage, marker in MARKERS.items():
        pos = found[stage]
        if pos < 0:
            continue
        start = pos + len(marker)
        while start < len(data) and data[start] in "\r\n":
            start += 1
        end = min([p for p in starts if p > pos], default=len(data))
        sections[stage] = (data[start:end], data.count("\n", 0, start))
    return header, sections


def main():
    glslang, spirv_cross, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in files:
            with open(path, encoding="latin-1") as f:
                header, sections = split(f.read())
            name = os.path.basename(path)
            for stage in ("vert", "frag"):
                if stage not in sections:
                    print(f"{name}: no {MARKERS[stage]} section")
                    failures += 1
            for stage, (text, line) in sections.items():
                src = os.path.join(tmp, f"{name}.{stage}.hlsl")
                spv = src + ".spv"
                # The compiler is given row-major packing, as the demo compiles its shaders.
                with open(src, "w", encoding="latin-1") as f:
                    f.write("#pragma pack_matrix(row_major)\n" + header + f"#line {line + 1}\n" + text)
                steps = [[glslang, "-D", "-V", "-S", stage, "-e", "main", src, "-o", spv],
                         [spirv_cross, "--version", "450", "--no-es", spv, "--output", spv + ".glsl"]]
                for cmd in steps:
                    run = subprocess.run(cmd, capture_output=True, text=True)
                    if run.returncode != 0:
                        print(f"{name} [{stage}]: {os.path.basename(cmd[0])} failed\n{run.stdout}{run.stderr}")
                        failures += 1
                        break
                else:
                    print(f"{name} [{stage}]: ok")
    print(f"{len(files)} files checked, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
