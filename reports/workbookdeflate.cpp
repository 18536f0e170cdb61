// libxlsxwriter packs the workbook with minizip and asks for zlib's default
// level 6, fixed inside the library. For sheets of cell XML that level costs
// more than writing the cells: 100,000 readings make 36 MB of XML, deflated
// in about 0.45 s on one core, against 0.2 s at level 2, for a file a fifth
// larger (5.5 MB instead of 4.6 MB).
//
// So the program defines minizip's zipOpenNewFileInZip4_64 itself. The
// dynamic linker binds the library's calls to the program's definition
// before minizip's, and this one passes them on to minizip's own with the
// faster level, everything else as the library asked. The link option in
// CMakeLists.txt keeps this file in every program that links htzreports.

#include "workbookdeflate.h"

#include <dlfcn.h>
#include <zip.h>

namespace {

using OpenEntry = decltype(&zipOpenNewFileInZip4_64);

OpenEntry minizipOpenEntry()
{
    static const OpenEntry next = reinterpret_cast<OpenEntry>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    return next;
}

} // namespace

extern "C" int zipOpenNewFileInZip4_64(zipFile file, const char *filename, const zip_fileinfo *zipfi,
    const void *extrafield_local, uInt size_extrafield_local, const void *extrafield_global,
    uInt size_extrafield_global, const char *comment, int method, int level, int raw, int windowBits,
    int memLevel, int strategy, const char *password, uLong crcForCrypting, uLong versionMadeBy,
    uLong flagBase, int zip64)
{
    const OpenEntry next = minizipOpenEntry();
    if (!next)
        return ZIP_INTERNALERROR;
    if (method == Z_DEFLATED && level == Z_DEFAULT_COMPRESSION)
        level = kWorkbookDeflateLevel;
    return next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
        size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy, password,
        crcForCrypting, versionMadeBy, flagBase, zip64);
}
