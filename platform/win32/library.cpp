// The product's libraries through the system's own loader. The programs
// import them delay-loaded, so nothing of them is loaded before this check:
// the loader is asked which file it would take (a mapping as data uses the
// same search as a load), that file's headers are judged, and a library that
// fits is loaded and every function the program takes from it is bound at
// once. A library that cannot serve is then one line of explanation instead
// of the loader's silent end of the process.
#include "platform/library.h"

#include <windows.h>
// The toolchain's records and hooks of the delay-load helper.
#include <delayimp.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/syserror.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

// The runtime's delay-load helper: binds one function, loading its library
// when needed.
extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot);

namespace platform::library {

namespace {

using win32::unique_hmodule;

// The bytes of a module mapped as data, up to the end of its mapping. A
// mapping handle has its low bits set; the view starts at the address
// without them.
std::string_view MappedBytes(HMODULE module) {
  const auto address = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(module) & ~uintptr_t{3});
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(address, &region, sizeof region) == 0) return {};
  const auto end = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
  return {address, static_cast<size_t>(end - address)};
}

std::string ReasonFor(DWORD error, const std::string& file) {
  // One clause of our sentence: without the system's full stop.
  std::string text = SystemErrorLine(error, file).value_or("error " + std::to_string(error));
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

Finding FindingOf(Finding::Kind kind, std::string file, std::string reason = {}) {
  Finding finding;
  finding.kind = kind;
  finding.file = std::move(file);
  finding.reason = std::move(reason);
  return finding;
}

// The file the loader would take, judged on its headers.
Finding JudgeTheLoadersChoice(const std::wstring& wideFile, const std::string& file) {
  const unique_hmodule image(LoadLibraryExW(wideFile.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!image) {
    const DWORD error = GetLastError();
    if (error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return FindingOf(Finding::Kind::NotFound, file);
    }
    if (error == ERROR_BAD_EXE_FORMAT) {
      return FindingOf(Finding::Kind::NotALibrary, file, "it has no Windows executable header");
    }
    return FindingOf(Finding::Kind::CannotLoad, file, ReasonFor(error, file));
  }
  Finding finding = Judge(MappedBytes(image.get()), ProgramMachine());
  finding.file = file;
  return finding;
}

// The first function that the library lacks, found while binding.
std::optional<std::string>& MissingFunction() {
  static std::optional<std::string> missing;
  return missing;
}

[[noreturn]] void NeverCalled() { std::abort(); }

// Notes the first function the library lacks. Every such place is filled
// with a function that is never reached: the program stops before its first
// call into the library.
FARPROC WINAPI NoteMissingFunction(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliFailGetProc) return nullptr;
  if (!MissingFunction()) {
    MissingFunction() = info->dlp.fImportByName ? "the function " + std::string(info->dlp.szProcName)
                                                : "the function of ordinal " + std::to_string(info->dlp.dwOrdinal);
  }
  return reinterpret_cast<FARPROC>(&NeverCalled);
}

// The delay-load descriptors of this program that name `file`. The linker
// leaves the header's directory entry of them empty (the runtime's helper
// for binding a whole library ahead relies on it, so it finds nothing): they
// are found as the records that point at the library's name. Only our
// delay-import libraries put that name into the program.
std::vector<PCImgDelayDescr> DelayDescriptorsOf(const std::string& file) {
  const auto base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const DWORD imageSize = nt->OptionalHeader.SizeOfImage;
  const auto inImage = [imageSize](DWORD rva, size_t size) {
    return rva != 0 && rva < imageSize && imageSize - rva >= size;
  };
  std::vector<PCImgDelayDescr> found;
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    // Debug information is discardable and large; the descriptors are not.
    if ((section->Characteristics & IMAGE_SCN_MEM_READ) == 0 ||
        (section->Characteristics & IMAGE_SCN_MEM_DISCARDABLE) != 0) {
      continue;
    }
    const DWORD size = section->Misc.VirtualSize;
    for (DWORD offset = 0; size >= sizeof(ImgDelayDescr) && offset <= size - sizeof(ImgDelayDescr); offset += 4) {
      const auto descriptor = reinterpret_cast<PCImgDelayDescr>(base + section->VirtualAddress + offset);
      if (descriptor->grAttrs != dlattrRva || !inImage(descriptor->rvaDLLName, file.size() + 1) ||
          !inImage(descriptor->rvaIAT, sizeof(FARPROC)) || !inImage(descriptor->rvaINT, sizeof(IMAGE_THUNK_DATA)) ||
          !inImage(descriptor->rvaHmod, sizeof(HMODULE))) {
        continue;
      }
      if (_strnicmp(reinterpret_cast<const char*>(base + descriptor->rvaDLLName), file.c_str(), file.size() + 1) == 0) {
        found.push_back(descriptor);
      }
    }
  }
  return found;
}

// Binds every function this program takes from the loaded library; empty
// when all are there.
std::optional<std::string> BindAllImports(const std::string& file) {
  MissingFunction().reset();
  const PfnDliHook previous = __pfnDliFailureHook2;
  __pfnDliFailureHook2 = &NoteMissingFunction;
  const auto base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  for (const PCImgDelayDescr descriptor : DelayDescriptorsOf(file)) {
    auto* slots = reinterpret_cast<FARPROC*>(base + descriptor->rvaIAT);
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->rvaINT);
    for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) __delayLoadHelper2(descriptor, &slots[i]);
  }
  __pfnDliFailureHook2 = previous;
  return MissingFunction();
}

}  // namespace

Finding Check(std::string_view name) {
  const std::string file = std::string(name) + ".dll";
  const std::optional<std::wstring> wideFile = win32::Widen(file);
  if (!wideFile) return FindingOf(Finding::Kind::NotFound, file);
  if (Finding judged = JudgeTheLoadersChoice(*wideFile, file); judged.kind != Finding::Kind::Fits) return judged;
  unique_hmodule module(LoadLibraryW(wideFile->c_str()));
  if (!module) return FindingOf(Finding::Kind::CannotLoad, file, ReasonFor(GetLastError(), file));
  if (const std::optional<std::string> missing = BindAllImports(file)) {
    return FindingOf(Finding::Kind::CannotLoad, file, "it lacks " + *missing);
  }
  // Loaded for the process's life, as an import is: the bound functions
  // point into it.
  static_cast<void>(module.release());
  return FindingOf(Finding::Kind::Fits, file);
}

}  // namespace platform::library
