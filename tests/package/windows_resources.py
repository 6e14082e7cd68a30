"""Checks the resources of Windows programs as Explorer reads them: each has the icon and a
version resource whose numbers and texts name VERSION, with the fields that Explorer's
properties show; with --manifest, the first program also has the manifest of the desktop
program (common controls 6, per-monitor DPI awareness v2, long paths, Windows 10 and 11).

Usage: windows_resources.py VERSION [--manifest] PROGRAM.exe...
Exit status 0 when every check held; each failed check is printed.
"""
import sys
import xml.etree.ElementTree as ElementTree

import pefile

FIELDS = ("FileVersion", "ProductVersion", "ProductName", "FileDescription", "CompanyName",
          "LegalCopyright")
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
NAMESPACES = {
    "asm": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}

failures = []


def fail(program, what):
    failures.append(f"{program}: {what}")


def resource_data(pe, type_id):
    """The data of every resource of `type_id` in `pe`, as bytes."""
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                entry = language.data.struct
                found.append(pe.get_data(entry.OffsetToData, entry.Size))
    return found


def check_version(program, pe, version):
    numbers = [int(n) for n in version.split(".")] + [0, 0, 0]
    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        return fail(program, "no version resource")
    fixed = pe.VS_FIXEDFILEINFO[0]
    for label, most, least in (("file", fixed.FileVersionMS, fixed.FileVersionLS),
                               ("product", fixed.ProductVersionMS, fixed.ProductVersionLS)):
        found = [most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF]
        if found != numbers[:4]:
            fail(program, f"the {label} version numbers are {found}, not {numbers[:4]}")
    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for field in FIELDS:
        if not strings.get(field):
            fail(program, f"the version resource has no {field}")
    for field in ("FileVersion", "ProductVersion"):
        if strings.get(field) != version:
            fail(program, f"{field} is {strings.get(field)!r}, not {version!r}")
    if strings.get("ProductName") != "Kestrum":
        fail(program, f"ProductName is {strings.get('ProductName')!r}")


def check_manifest(program, pe):
    manifests = resource_data(pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
    if len(manifests) != 1:
        return fail(program, f"{len(manifests)} manifests, not 1")
    root = ElementTree.fromstring(manifests[0])
    controls = root.find("asm:dependency/asm:dependentAssembly/asm:assemblyIdentity", NAMESPACES)
    if (controls is None or controls.get("name") != "Microsoft.Windows.Common-Controls" or
            controls.get("version") != "6.0.0.0"):
        fail(program, "the manifest does not ask for common controls 6")
    settings = "asm3:application/asm3:windowsSettings/"
    awareness = root.findtext(settings + "ws2016:dpiAwareness", "", NAMESPACES)
    if awareness.replace(" ", "").split(",")[0] != "PerMonitorV2":
        fail(program, f"the manifest's DPI awareness is {awareness!r}")
    if root.findtext(settings + "ws2005:dpiAware", "", NAMESPACES) != "true/pm":
        fail(program, "the manifest lacks per-monitor DPI awareness for older systems")
    if root.findtext(settings + "ws2016:longPathAware", "", NAMESPACES) != "true":
        fail(program, "the manifest is not long path aware")
    supported = "compat:compatibility/compat:application/compat:supportedOS"
    systems = [system.get("Id") for system in root.findall(supported, NAMESPACES)]
    if WINDOWS_10_AND_11 not in systems:
        fail(program, f"the manifest does not name Windows 10 and 11 among {systems}")


def main(arguments):
    version, arguments = arguments[0], arguments[1:]
    with_manifest = arguments[0] == "--manifest"
    programs = arguments[1:] if with_manifest else arguments
    for index, program in enumerate(programs):
        pe = pefile.PE(program)
        check_version(program, pe, version)
        if not resource_data(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"]):
            fail(program, "no icon")
        if with_manifest and index == 0:
            check_manifest(program, pe)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
