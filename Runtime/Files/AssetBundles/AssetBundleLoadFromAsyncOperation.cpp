/*
 * Carries one load from an opened archive to a mounted bundle object and records how it ended. A
 * derived operation fills m_Archive, as through OpenArchive, which also checks the content against
 * the expected CRC; IntegrateMainThread then works out the "archive:/" paths and hands them to the
 * installed integrator. On success the integrator takes over the archive and the folder; what is
 * left is released by the destructor. SetResult keeps the first failure, so a step may report a
 * general failure after a more precise one without hiding it.
 */
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include <cstring>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
AssetBundleIntegrator s_Integrator = &IntegrateAssetBundle;
// Bounds the temporary buffer of VerifyCRC, so memory use there doesn't grow with the bundle.
const uint32_t kCRCPieceSize = 0x8000;

bool BeginsWith(const std::string& text, const char* prefix)
{
    // compare clips the range to the text's length, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, strlen(prefix), prefix) == 0;
}
} // namespace

std::string GetArchiveNodeFolderName(const std::string& nodePath)
{
    if (BeginsWith(nodePath, "CustomAssetBundle") || BeginsWith(nodePath, "CAB"))
        return nodePath + "/";
    // "BuildPlayer-Level1" and "BuildPlayer-Level1.sharedAssets" both give "BuildPlayer-Level1/",
    // so the folder is the same whichever of them comes first in the archive.
    if (BeginsWith(nodePath, "BuildPlayer"))
        return std::string(DeletePathNameExtension(GetLastPathNameComponent(nodePath)).c_str()) + "/";
    return std::string();
}

std::string GetArchiveNodeMountPath(const std::string& nodePath)
{
    return "archive:/" + GetArchiveNodeFolderName(nodePath);
}

void SetAssetBundleIntegrator(AssetBundleIntegrator integrator)
{
    s_Integrator = integrator;
}

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const char* name)
    : m_Archive(nullptr), m_Bundle(0), m_ExpectedCRC(0), m_Result(kAssetBundleLoadNone),
      m_Name(name != nullptr ? name : ""), m_CompatibilityChecks(true), m_Priority(2), m_Done(false),
      m_RefCount(2)
{
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    // The archive goes before its folder, since it may still have a file open there. Both steps do
    // nothing once a bundle has taken the two over.
    DestroyArchive();
    if (!m_FolderToDelete.empty())
        DeletePath(m_FolderToDelete.c_str(), true);
}

void AssetBundleLoadFromAsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AssetBundleLoadFromAsyncOperation::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference. From the
    // initial 2, the first Release leaves 1 and the second deletes the object.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AssetBundleLoadFromAsyncOperation::DestroyArchive()
{
    if (m_Archive != nullptr)
        m_Archive->Release(kMemFile);
    m_Archive = nullptr;
}

ArchiveStorageReader* AssetBundleLoadFromAsyncOperation::TakeArchive()
{
    ArchiveStorageReader* archive = m_Archive;
    // Clearing the field passes on the duty to release: the destructor then finds null and doesn't
    // release the archive a second time.
    m_Archive = nullptr;
    return archive;
}

std::string AssetBundleLoadFromAsyncOperation::TakeFolderToDelete()
{
    std::string folder;
    // The swap is sure to leave the member empty, so the destructor doesn't delete a folder that
    // the bundle now uses.
    folder.swap(m_FolderToDelete);
    return folder;
}

std::string AssetBundleLoadFromAsyncOperation::GetResultMessage(int32_t code) const
{
    // Each format has exactly one %s, filled with m_Name at the end; a new message must keep to
    // that.
    const char* format;
    switch (code)
    {
    case kAssetBundleLoadNone:
        return std::string();
    case kAssetBundleLoadCancelled:
        format = "Cancelled loading AssetBundle '%s'.";
        break;
    case kAssetBundleLoadCRCMismatch:
        format = "AssetBundle '%s' has invalid crc!";
        break;
    case kAssetBundleLoadCacheFailure:
        format = "Failed to initialize cache for the AssetBundle '%s'.";
        break;
    case kAssetBundleLoadNotABundle:
        format = "The '%s' file is not a valid AssetBundle.";
        break;
    case kAssetBundleLoadNoSerializedData:
        format = "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        break;
    case kAssetBundleLoadIncompatible:
        format =
            "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
            "target.";
        break;
    case kAssetBundleLoadAlreadyLoaded:
        format =
            "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
            "loaded.";
        break;
    case kAssetBundleLoadReadFailure:
        format = "Failed to read data for the AssetBundle '%s'.";
        break;
    case kAssetBundleLoadDecompressionFailure:
        format = "Failed to decompress data for the AssetBundle '%s'.";
        break;
    default:
        format = "The AssetBundle '%s' can't be loaded because of internal error.";
        break;
    }
    return FormatString(format, m_Name.c_str()).c_str();
}

void AssetBundleLoadFromAsyncOperation::SetResult(int32_t code, const char* text)
{
    // Only the call that changes the value from none goes on. With 2 stored, a later call with 9
    // fails the exchange and leaves code and text as they were.
    int32_t expected = kAssetBundleLoadNone;
    if (code == kAssetBundleLoadNone ||
        !m_Result.compare_exchange_strong(expected, code, std::memory_order_seq_cst))
        return;
    std::string message = text != nullptr ? std::string(text) : GetResultMessage(code);
    {
        ScopedMutexLock lock(m_Mutex);
        m_ErrorText = message;
    }
    if (code != kAssetBundleLoadCancelled)
        ErrorString(message.c_str());
}

std::string AssetBundleLoadFromAsyncOperation::GetErrorMessage() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_ErrorText;
}

bool AssetBundleLoadFromAsyncOperation::OpenArchive(const std::string& path, bool rememberFolder)
{
    m_Archive = ORVEX_NEW(ArchiveStorageReader, kMemFile)();
    // The tests run left to right, and VerifyCRC comes last because it reads the blocks of an
    // opened archive. Of these failures only a CRC mismatch stores a result; for the others the
    // caller has to set one.
    if (m_Archive->Open(path.c_str()) == 0 && m_Archive->IsDirectoryLoaded() &&
        !m_Archive->HasStreamedCompressedBlocks() && VerifyCRC())
    {
        if (rememberFolder)
            m_FolderToDelete = DeleteLastPathNameComponent(path).c_str();
        return true;
    }
    DestroyArchive();
    return false;
}

bool AssetBundleLoadFromAsyncOperation::VerifyCRC()
{
    if (m_Archive == nullptr)
        return false;
    // 0 means that no check is wanted. The stream operation also sets 0 once it has compared the
    // CRC itself.
    if (m_ExpectedCRC == 0)
        return true;
    uint64_t total = 0;
    for (size_t i = 0; i < m_Archive->GetBlocks().size(); ++i)
        total += m_Archive->GetBlocks()[i].m_UncompressedSize;
    uint8_t* buffer = static_cast<uint8_t*>(ORVEX_MALLOC(kMemTempAlloc, kCRCPieceSize));
    uint32_t crc = CRC32Begin();
    for (uint64_t offset = 0; offset < total;)
    {
        uint64_t got = 0;
        // The last piece is cut to what is left: a total of 0x14000 is read as 0x8000, 0x8000 and
        // 0x4000. The offset advances by the bytes really read, so a short read is continued from
        // where it stopped.
        const uint64_t wanted = total - offset < kCRCPieceSize ? total - offset : kCRCPieceSize;
        if (!m_Archive->Read(offset, wanted, buffer, &got) || got == 0)
            break;
        crc = CRC32Update(crc, buffer, static_cast<size_t>(got));
        offset += got;
    }
    ORVEX_FREE(kMemTempAlloc, buffer);
    crc = CRC32End(crc);
    if (crc == m_ExpectedCRC)
        return true;
    SetResult(
        kAssetBundleLoadCRCMismatch,
        FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                     m_ExpectedCRC, crc, m_Name.c_str())
            .c_str());
    return false;
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    // Declared first, so its destructor runs last on each return path: a thread that sees IsDone
    // return true also sees the result and bundle ID stored before it.
    struct MarkDone
    {
        std::atomic<bool>& done;
        ~MarkDone() { done.store(true, std::memory_order_release); }
    } markDone{m_Done};

    if (GetResult() != kAssetBundleLoadNone)
    {
        DestroyArchive();
        return;
    }
    if (m_Archive == nullptr)
        return;
    const ArchiveDirectory& directory = m_Archive->GetDirectory();
    const std::string firstPath =
        directory.empty() ? std::string() : std::string(directory[0].m_Path.c_str());
    // Has to be set before the integrator mounts the archive, as the paths built below name nodes
    // inside this folder. A first node "CAB-1f" gives the prefix "CAB-1f/" and the mount path
    // "archive:/CAB-1f/".
    m_Archive->SetNodePrefix(GetArchiveNodeFolderName(firstPath).c_str());
    const std::string mountPath = GetArchiveNodeMountPath(firstPath);

    std::vector<std::string> paths;
    for (size_t i = 0; i < directory.size(); ++i)
    {
        if ((directory[i].m_Flags & kArchiveNodeSerializedFile) != 0)
            paths.push_back(AppendPathName(mountPath, directory[i].m_Path.c_str()).c_str());
    }
    // An archive with an empty directory ends here too.
    if (paths.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return;
    }
    if (s_Integrator == nullptr)
    {
        SetResult(kAssetBundleLoadInternalError);
        return;
    }
    const int32_t bundle = s_Integrator(*this, paths);
    if (bundle != 0)
        m_Bundle.store(bundle, std::memory_order_seq_cst);
}
