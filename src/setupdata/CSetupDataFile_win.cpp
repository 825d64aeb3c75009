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

// A whole file seen through a read-only view. The bytes of a view change when the file changes, while
// the reader must see one state of the file from its first byte to its last: so a view is taken only on
// a handle that lets nobody else write the file (OpenDenyingWriters), and that handle lives with it.
class CMappedFile : public CSetupDataFile::CKeeper {
public:
    // True with a view of the file's first size bytes, holding file; false when it cannot be mapped.
    bool Map(CKernelHandle&& file, size_t size)
    {
        CKernelHandle mapping(::CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        if (!mapping)
            return false;
        m_view.Reset(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, size));
        if (!m_view)
            return false;
        m_file = std::move(file);
        m_nSize = size;
        return true;
    }
    std::string_view GetBytes() const { return std::string_view(static_cast<const char*>(m_view.Get()), m_nSize); }

private:
    CKernelHandle m_file;   // denies writers while the view lives
    CMappedView m_view;
    size_t m_nSize = 0;
};

// The file opened for reading while nobody else may write it; null when it cannot be opened so, which is
// also the answer when another program has it open for writing.
CKernelHandle OpenDenyingWriters(const std::wstring& path)
{
    return CKernelHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The file opened for reading while others may go on writing it: a read from such a handle may see the
// file half written, so it is the fallback only.
CKernelHandle OpenSharingWriters(const std::wstring& path)
{
    return CKernelHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}   // namespace

bool CSetupDataFile::Open(const std::wstring& path)
{
    Close();
    if (path.empty() || path.find(L'\0') != std::wstring::npos)
        return false;
    CKernelHandle file = OpenDenyingWriters(path);
    const bool fWritersDenied = static_cast<bool>(file);
    if (!fWritersDenied)
        file = OpenSharingWriters(path);
    if (!file)
        return false;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > 0x7FFFFFFFull)
        return false;
    const size_t bytes = static_cast<size_t>(size.QuadPart);
    if (fWritersDenied && bytes >= kMapFrom) {
        std::unique_ptr<CMappedFile> mapped(new (std::nothrow) CMappedFile);
        if (mapped != nullptr && mapped->Map(std::move(file), bytes)) {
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
