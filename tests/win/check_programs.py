"""Checks the form of the shipped Windows files: 32-bit PE GUI programs (and the cursor DLL)
that need nothing beside them but Scrivel.dll, each with a version resource and a manifest.
usage: check_programs.py BIN-FOLDER OBJDUMP"""
import subprocess
import sys

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll",
    "comctl32.dll", "comdlg32.dll", "ole32.dll", "oleaut32.dll", "winmm.dll", "ws2_32.dll",
    "shlwapi.dll", "winspool.drv", "uuid.dll", "imm32.dll", "version.dll", "riched32.dll",
    "crypt32.dll", "secur32.dll",
}
EXPECTED = {
    "Scrivel.exe": ("PE32 executable (GUI) Intel 80386", True),
    "Treevox.exe": ("PE32 executable (GUI) Intel 80386", True),
    "Scrivel.dll": ("PE32 executable (DLL)", False),
}


def main(folder, objdump):
    failures = []
    for name, (form, has_manifest) in EXPECTED.items():
        path = f"{folder}/{name}"
        kind = subprocess.run(["file", "-b", path], capture_output=True, text=True).stdout
        if not kind.startswith(form):
            failures.append(f"{name}: {kind.strip()!r} is not {form!r}")
        dump = subprocess.run([objdump, "-p", path], capture_output=True, text=True).stdout
        imports = {l.split(":", 1)[1].strip().lower() for l in dump.splitlines() if "DLL Name:" in l}
        extra = imports - SYSTEM_DLLS - {"scrivel.dll"}
        if extra:
            failures.append(f"{name}: needs {sorted(extra)} beside it")
        data = open(path, "rb").read()
        if "FileVersion".encode("utf-16-le") not in data:
            failures.append(f"{name}: no version resource")
        if has_manifest and b"urn:schemas-microsoft-com:asm.v1" not in data:
            failures.append(f"{name}: no application manifest")
        print(f"{name}: {kind.strip()}; imports {sorted(imports)}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
