"""python3 -m kelpie: the parts this library knows. Programming boards from
a shell is kelpie's job ("kelpie update --help")."""

import sys

import kelpie


def main(argv: list[str]) -> int:
    if argv[1:] in ([], ["parts"]):
        print(f"Kelpie library {kelpie.version()}, {len(kelpie.parts())} parts")
        for p in kelpie.parts():
            options = ", ".join(o.name for o in p.options)
            print(f"{p.name:8} flash 0x{p.flash_size:05X}  {'RAM loader' if p.update_path == 2 else 'boot ROM'}"
                  + f"  {'options: ' + options if options else 'no options'}")
        return 0
    print("usage: python3 -m kelpie [parts]\n"
          "To program, identify or dump boards from a shell, use kelpie (kelpie --help);\n"
          "from Python, import kelpie (help(kelpie)).", file=sys.stderr)
    return 0 if argv[1:] in (["-h"], ["--help"]) else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
