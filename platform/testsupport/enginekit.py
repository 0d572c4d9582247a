#!/usr/bin/env python3
"""Writes the test kit of the engine's interfaces from the common/ headers.

    platform/testsupport/enginekit.py            # rewrites enginestubs.h and engineforwarding.h
    platform/testsupport/enginekit.py --check    # fails when either is out of date

enginestubs.h gives each interface a layer of members that answer E_NOTIMPL,
engineforwarding.h a layer that passes each member to an inner object. Run it
again whenever an interface of these headers changes; a stale kit does not
compile (a stub left abstract, or an override of a member that is gone).
"""

import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
HEADERS = ["common/zvominterfaces.h", "common/zvoptions.h", "common/zvlang.h"]
ROOTS = {"IUnknown", "IDispatch"}

STRUCT = re.compile(r"^struct (\w+) : (\w+) \{\n(.*?)^\};", re.M | re.S)
METHOD = re.compile(r"virtual HRESULT (\w+)\(([^)]*)\) = 0;", re.S)


def split_params(text):
    """[(type, name)] of a parameter list; every parameter of these headers is named."""
    text = " ".join(text.split())
    if not text:
        return []
    params = []
    for part in text.split(","):
        m = re.match(r"^(.*?)\s*\b(\w+)$", part.strip())
        if not m:
            sys.exit(f"enginekit.py: cannot read the parameter '{part}'")
        params.append((m.group(1), m.group(2)))
    return params


def interfaces():
    found = []
    for header in HEADERS:
        text = (ROOT / header).read_text()
        for m in STRUCT.finditer(text):
            methods = [(name, split_params(params)) for name, params in METHOD.findall(m.group(3))]
            if methods:
                found.append((m.group(1), m.group(2), methods))
    return found


def signature(params):
    return ", ".join(f"{t} {n}" for t, n in params)


def names(params):
    return ", ".join(n for _, n in params)


def layers(kit, found, member):
    out = []
    for name, base, methods in found:
        out.append("template <class Top>")
        out.append(f"class {kit}Layer<{name}, Top> : public Top {{")
        out.append("public:")
        out.append("    using Top::Top;")
        for method, params in methods:
            out.append(member(method, params))
        out.append("};")
        out.append("")
    return out


PREAMBLE = """#pragma once
// Written by platform/testsupport/enginekit.py from the common/ headers
// {headers}: run it again when an interface
// there changes, rather than editing this file.
"""


def formatted(path, text):
    """The text as the repository's .clang-format writes it."""
    run = subprocess.run(["clang-format", f"--assume-filename={path}"], input=text, capture_output=True,
                         text=True, cwd=ROOT, check=True)
    return run.stdout


def concrete(kit, found):
    """Asserts that name a stale kit where it is included, not where a fake is made."""
    return [f"static_assert(!std::is_abstract_v<kit_detail::Probe<{kit}<{name}>>>, \"run platform/testsupport/enginekit.py\");"
            for name, _, _ in found] + [""]


def kit_header(kit, found, body):
    """The header of one kit: a layer per interface whose members return body(method, params)."""
    lines = [PREAMBLE.format(headers=", ".join(h.removeprefix("common/") for h in HEADERS)).rstrip("\n"), "",
             '#include "platform/testsupport/enginekit.h"', "", "namespace zv::test {", ""]
    lines += layers(kit, found, lambda m, p: f"    HRESULT {m}({signature(p)}) override {{ return {body(m, p)}; }}")
    lines += concrete(kit, found) + ["}  // namespace zv::test", ""]
    return "\n".join(lines)


def main():
    found = interfaces()
    outputs = {
        ROOT / "platform/testsupport/enginestubs.h":
            kit_header("Stub", found, lambda m, p: f"notImplemented({names(p)})"),
        ROOT / "platform/testsupport/engineforwarding.h":
            kit_header("Forward", found, lambda m, p: f"this->inner()->{m}({names(p)})"),
    }
    outputs = {path: formatted(path, text) for path, text in outputs.items()}
    stale = [path for path, text in outputs.items() if not path.exists() or path.read_text() != text]
    if "--check" in sys.argv[1:]:
        for path in stale:
            print(f"{path.relative_to(ROOT)} is out of date: run platform/testsupport/enginekit.py")
        return 1 if stale else 0
    for path in stale:
        path.write_text(outputs[path])
    return 0


if __name__ == "__main__":
    sys.exit(main())
