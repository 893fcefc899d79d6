// The C++ unwinder's lookup of a code address's frame description, answered from this exe's own unwind table.
//
// The runtime's own lookup keeps a registry of tables (each module's start-up code registers its table, the first
// lookup sorts all descriptions into an array on the heap, every lookup takes a lock), made for programs of many
// modules that load and unload. This exe has one table, never unloaded, and looks in it only while an exception is
// thrown: finding the table in its own section headers and one walk through it does the same, and with this function
// defined here the linker no longer takes the registry from the runtime (about 10 KB). The exe's own entry
// (process_start.cpp) registers nothing.
//
// Only tilo-update.exe and unwind-check.exe (linked as the exe is) are built with this file: their section headers
// keep the section's name because they are linked without long section names (see CMakeLists.txt). The other
// test programs keep their symbols and debug sections, whose long names make the header read "/4", a name found
// only in the symbol table, which is not loaded; they keep the runtime's registry.
#include <cstring>

#include "platform/frame_table.h"
#include "platform/win32/windows_api.h"

namespace {

// The unwinder's view of a frame description's bases (declared so in the runtime, whose ABI this is). Addresses
// relative to the text or the data base are never used on 32-bit Windows: the runtime's own registration there
// sets both to 0, and so does this.
struct UnwindBases {
    void* textBase;
    void* dataBase;
    void* functionStart;
};

// The exe's .eh_frame section as loaded; section names in the header are at most 8 bytes.
std::span<const std::uint8_t> OwnUnwindTable() {
    const auto* image = reinterpret_cast<const std::uint8_t*>(::GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::memcmp(section->Name, ".eh_fram", IMAGE_SIZEOF_SHORT_NAME) == 0)
            return {image + section->VirtualAddress, section->Misc.VirtualSize};
    }
    return {};
}

}  // namespace

// Called by the runtime's unwinder (compiled apart from this exe), so visible although the exe is compiled as one
// unit with -fwhole-program. Returns the description's record, or null where no description covers `pc`.
extern "C" __attribute__((externally_visible)) const void* _Unwind_Find_FDE(void* pc, UnwindBases* bases) {
    const std::span<const std::uint8_t> table = OwnUnwindTable();
    const auto tableAddress = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(table.data()));
    const auto found =
        tilo::FindFrameDescription(table, tableAddress, static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(pc)));
    if (!found) return nullptr;
    bases->textBase = nullptr;
    bases->dataBase = nullptr;
    bases->functionStart = reinterpret_cast<void*>(static_cast<UINT_PTR>(found->functionStart));
    return table.data() + found->offset;
}
