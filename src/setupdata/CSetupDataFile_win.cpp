#include "setupdata/CSetupDataFile.h"

#include "common/QxFile_win.h"
#include "common/QxHandles_win.h"

#include <new>

namespace {

// From this size on a file is read through a view of it: its pages come from the system's file cache as
// the reader walks them, where a buffer of the file's size would be fresh memory to fill first and costs
// more than the walk. A smaller file is cheaper to read into a buffer, which the heap gives again from
// memory it keeps (bench/win/bench_fileread.cpp, docs/performance-setupdata.md).
constexpr unsigned long long kMapFrom = 256u << 10;

// A whole file seen through a read-only view.
class CMappedFile : public CSetupDataFile::CKeeper {
public:
    // True with a view of the file's first size bytes; false when the file cannot be mapped or is shorter.
    bool Map(HANDLE file, size_t size)
    {
        CKernelHandle mapping(::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
        if (!mapping)
            return false;
        m_view.Reset(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, size));
        if (!m_view)
            return false;
        m_nSize = size;
        return true;
    }
    std::string_view GetBytes() const { return std::string_view(static_cast<const char*>(m_view.Get()), m_nSize); }

private:
    CMappedView m_view;
    size_t m_nSize = 0;
};

}   // namespace

bool CSetupDataFile::Open(const std::wstring& path)
{
    Close();
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return false;
    CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > 0x7FFFFFFFull)
        return false;
    const size_t bytes = static_cast<size_t>(size.QuadPart);
    if (static_cast<unsigned long long>(size.QuadPart) >= kMapFrom) {
        std::unique_ptr<CMappedFile> mapped(new (std::nothrow) CMappedFile);
        if (mapped != nullptr && mapped->Map(file.Get(), bytes)) {
            LoadView(mapped->GetBytes());
            m_pKeeper = std::move(mapped);
            return true;
        }
    }
    std::string buffer;
    if (!QxReadOpenFileBytes(file.Get(), bytes, buffer))
        return false;
    return Load(std::move(buffer));
}
