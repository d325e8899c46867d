// The disk cache of generated outputs: one entry folder per material hash in
// the download cache, one LZ4-compressed file per output.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Shaders/Procedural/GuardedFileMapping.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
constexpr uint32_t kCacheMagic = 0xF0000D01u;
constexpr size_t kHeaderSize = 20;
// Scratch buffers above this size are freed after use.
constexpr size_t kMaxKeptStaging = 8u << 20;

bool UsesCache(const ProceduralMaterialData& record)
{
    return record.m_LoadingBehavior == 4 || record.m_LoadingBehavior == 5;
}

std::string OutputPath(const std::string& folder, const ProceduralTextureOutput& output)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%u.cache", output.PackageUID());
    return folder + "/" + name;
}

void Unlist(std::vector<std::string>& list, const std::string& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

// A per-thread scratch buffer of cache reads or writes: kept between calls,
// so a run of outputs does not fault in fresh pages for every file, and freed
// after a call that needed more than kMaxKeptStaging bytes.
class Staging
{
public:
    explicit Staging(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    ~Staging()
    {
        if (m_Bytes.capacity() > kMaxKeptStaging)
            std::vector<uint8_t>().swap(m_Bytes);
    }
    // Null when the bytes cannot be had.
    uint8_t* Get(size_t size)
    {
        if (m_Bytes.size() < size)
        {
            try
            {
                m_Bytes.resize(size);
            }
            catch (const std::bad_alloc&)
            {
                return nullptr;
            }
        }
        return m_Bytes.data();
    }

private:
    std::vector<uint8_t>& m_Bytes;
};

thread_local std::vector<uint8_t> t_ReadStaging;
// Compressed bytes from this size on are read through a mapping of the file.
constexpr uint32_t kMinMappedBytes = 256u << 10;

struct Decompression
{
    const uint8_t* source;
    uint32_t compressed;
    void* pixels;
    uint32_t uncompressed;
};

bool Decompress(void* context)
{
    const auto& job = *static_cast<const Decompression*>(context);
    uint32_t consumed = job.compressed, produced = job.uncompressed;
    return Lz4Decompressor().Decompress(job.source, &consumed, job.pixels, &produced) &&
           produced == job.uncompressed;
}
thread_local std::vector<uint8_t> t_WriteStaging;

struct DescriptorCloser
{
    int descriptor;
    ~DescriptorCloser() { close(descriptor); }
};

bool WriteFully(int descriptor, uint64_t offset, const uint8_t* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t put = pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        offset += static_cast<uint64_t>(put);
        size -= static_cast<size_t>(put);
    }
    return true;
}

// An unnamed regular file in the folder of `path`, or -1 where the file
// system has none.
int OpenUnnamedBeside(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    return open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

// Gives the unnamed file its name; a file that took the name meanwhile is
// replaced, as the unlink before would have done.
bool LinkUnnamed(int descriptor, const std::string& path)
{
    char self[64];
    std::snprintf(self, sizeof(self), "/proc/self/fd/%d", descriptor);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ||
            linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST || unlink(path.c_str()) != 0)
            return false;
    }
    return false;
}

// Work of a cache write that a job worker does while the caller compresses:
// releasing the previous file, and making the new file's pages (zeros, over
// the worst-case length) so that the caller's write only copies into pages
// that exist. The caller stops the zeros when its bytes are ready; whatever
// is not done by then the write does as it would have anyway. Without a job
// system the previous file is released at once and nothing is prepared.
class FileWriteHelp
{
public:
    int old = -1;
    int file = -1;
    size_t length = 0;
    bool named = false;

    ~FileWriteHelp() { Finish(); }

    void CloseOld()
    {
        if (old >= 0)
            close(old);
        old = -1;
    }

    void Start()
    {
        if (!JobQueueExists() || GetJobQueueThreadCount() <= 0)
        {
            CloseOld();
            return;
        }
        JobFunctionAndData jobs[2];
        uint32_t count = 0;
        if (old >= 0)
            jobs[count++] = {&FileWriteHelp::ReleaseOld, this};
        if (!named)
            jobs[count++] = {&FileWriteHelp::Prepare, this};
        if (count > 0)
            ScheduleDifferentJobs(m_Fence, jobs, count,
                                  kScheduleJobImmediate | kScheduleJobNoDefaultDependency);
    }

    // Waits for the jobs; the bytes of zeros made from offset 0.
    size_t Finish()
    {
        m_Stop.store(true, std::memory_order_relaxed);
        SyncFence(m_Fence);
        CloseOld();
        return m_Prepared;
    }

private:
    static void ReleaseOld(void* context) { static_cast<FileWriteHelp*>(context)->CloseOld(); }

    static void Prepare(void* context)
    {
        auto& help = *static_cast<FileWriteHelp*>(context);
        static const uint8_t zeros[64 << 10] = {};
        // Steps of 2 MiB: the page cache then holds the file in large pages,
        // which the read's mapping populates in few steps.
        constexpr int kParts = 32;
        constexpr size_t kStep = kParts * sizeof(zeros);
        while (help.m_Prepared < help.length && !help.m_Stop.load(std::memory_order_relaxed))
        {
            iovec parts[kParts];
            const size_t step = std::min(kStep, help.length - help.m_Prepared);
            int count = 0;
            for (size_t put = 0; put < step; put += sizeof(zeros))
                parts[count++] = {const_cast<uint8_t*>(zeros), std::min(sizeof(zeros), step - put)};
            const ssize_t made = pwritev(help.file, parts, count, static_cast<off_t>(help.m_Prepared));
            if (made <= 0)
                break;
            help.m_Prepared += static_cast<size_t>(made);
        }
    }

    JobWaitHandle m_Fence;
    std::atomic<bool> m_Stop{false};
    size_t m_Prepared = 0;
};
bool ReadFully(int descriptor, uint64_t offset, void* out, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(out);
    while (size > 0)
    {
        const ssize_t got = pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

void PutU32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
} // namespace

std::string GetSubstanceCacheFolderName(const Hash128& hash)
{
    uint8_t bytes[16];
    std::memcpy(bytes, hash.u64, 16);
    std::string name;
    for (uint8_t byte : bytes)
        name += std::to_string(byte);
    return name;
}

bool ReadCachedOutput(const std::string& path, const ProceduralTextureOutput& record,
                      SubstanceOutputData& output)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    DescriptorCloser closer{descriptor};
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const uint64_t total = static_cast<uint64_t>(info.st_size);
    uint8_t header[kHeaderSize];
    if (total < kHeaderSize || !ReadFully(descriptor, 0, header, kHeaderSize))
        return false;
    const uint32_t compressed = GetU32(header + 12);
    const uint32_t uncompressed = GetU32(header + 16);
    if (GetU32(header) != kCacheMagic || total != uint64_t(compressed) + kHeaderSize)
        return false;
    if (compressed == 0 || uncompressed == 0)
        return false;
    const uint16_t width = static_cast<uint16_t>(header[4] | header[5] << 8);
    const uint16_t height = static_cast<uint16_t>(header[6] | header[7] << 8);
    const uint8_t mipCount = header[10];
    // The stated size may not exceed what the output's size, format and
    // mip chain hold: a damaged or hostile file must not choose the allocation.
    if (width == 0 || height == 0)
        return false;
    const int mips = mipCount != 0 ? mipCount : CalculateMipMapCount3D(width, height, 1);
    const uint64_t expected =
        CalculateImageMipMapSize(width, height, static_cast<TextureFormat>(record.textureFormat), mips);
    if (uncompressed > expected || compressed > Lz4Compressor().GetMaxCompressedSize(uncompressed))
        return false;
    // The compressed bytes are bounded by the file size checked above. Large
    // files are decompressed straight from a mapping of the file, small ones
    // (and any the mapping fails for) from a copy.
    GuardedFileMapping mapping;
    Staging staging(t_ReadStaging);
    const uint8_t* source = nullptr;
    if (compressed >= kMinMappedBytes && mapping.Map(descriptor, kHeaderSize + size_t(compressed)))
        source = mapping.GetData() + kHeaderSize;
    else
    {
        uint8_t* copy = staging.Get(compressed);
        if (copy == nullptr || !ReadFully(descriptor, kHeaderSize, copy, compressed))
            return false;
        source = copy;
    }
    void* pixels = SubstanceOnMalloc(uncompressed, 16);
    if (pixels == nullptr)
        return false;
    Decompression job{source, compressed, pixels, uncompressed};
    // A file cut short under the mapping fails the read like a damaged one.
    const bool decompressed =
        mapping.GetData() != nullptr ? mapping.Read(&Decompress, &job) : Decompress(&job);
    if (!decompressed)
    {
        SubstanceOnFree(pixels);
        return false;
    }
    output.pixels = pixels;
    output.width = width;
    output.height = height;
    output.format[0] = header[8];
    output.format[1] = header[9];
    output.mipCount = mipCount;
    return true;
}

bool WriteCachedOutput(const std::string& path, const ProceduralTextureOutput& record,
                       const SubstanceOutputData& output)
{
    if ((record.uploadState == 3 || record.uploadState == 4) && FileExists(path.c_str()))
        return true;
    const int mips =
        output.mipCount != 0 ? output.mipCount : CalculateMipMapCount3D(output.width, output.height, 1);
    const uint32_t size = CalculateImageMipMapSize(output.width, output.height,
                                                   static_cast<TextureFormat>(record.textureFormat), mips);
    Lz4Compressor compressor;
    const uint32_t bound = compressor.GetMaxCompressedSize(size);
    // The previous file goes first, as a fresh file is written rather than a
    // truncated one (the file system flushes a file that was truncated and
    // rewritten when it is closed, which would make every rewrite wait for
    // the disk). Holding it open while it is unlinked leaves the release of
    // its pages to whoever closes it last: a helper job below.
    FileWriteHelp help;
    help.old = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    const bool unlinked = unlink(path.c_str()) == 0 || errno == ENOENT;
    // The new bytes go into an unnamed file of the folder that takes the name
    // once complete, so the name never shows a partial file.
    int descriptor = -1;
    if (unlinked)
        descriptor = OpenUnnamedBeside(path);
    if (descriptor < 0)
    {
        help.CloseOld();
        descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return false;
        help.named = true;
    }
    help.file = descriptor;
    help.length = kHeaderSize + size_t(bound);
    help.Start();
    bool ok = false;
    {
        DescriptorCloser closer{descriptor};
        // Header and compressed bytes in one reused buffer, written at once.
        Staging staging(t_WriteStaging);
        uint8_t* buffer = staging.Get(kHeaderSize + size_t(bound));
        uint32_t compressed = bound;
        if (buffer == nullptr)
            ErrorString(FormatString("Could not allocate %d bytes for cache data compression",
                                     static_cast<int>(bound))
                            .c_str());
        else if (output.pixels == nullptr || size == 0 ||
                 !compressor.Compress(output.pixels, size, buffer + kHeaderSize, &compressed, 1))
            ErrorString("LZ4 compression failure during cache data compression");
        else if (GetCachingManager().GetCurrentCache().FreeSpace(int64_t(compressed) + kHeaderSize))
        {
            uint8_t* header = buffer;
            PutU32(header, kCacheMagic);
            header[4] = static_cast<uint8_t>(output.width);
            header[5] = static_cast<uint8_t>(output.width >> 8);
            header[6] = static_cast<uint8_t>(output.height);
            header[7] = static_cast<uint8_t>(output.height >> 8);
            header[8] = output.format[0];
            header[9] = output.format[1];
            header[10] = output.mipCount;
            header[11] = 0;
            PutU32(header + 12, compressed);
            PutU32(header + 16, size);
            const size_t total = kHeaderSize + size_t(compressed);
            const size_t prepared = help.Finish();
            ok = compressed != 0 && WriteFully(descriptor, 0, header, total) &&
                 (prepared <= total || ftruncate(descriptor, static_cast<off_t>(total)) == 0);
            if (ok && !help.named && !LinkUnnamed(descriptor, path))
            {
                // The name could not be given: the bytes go the plain way.
                unlink(path.c_str());
                const int named = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                ok = named >= 0 && WriteFully(named, 0, header, total);
                if (named >= 0)
                    close(named);
            }
            if (!ok)
                ErrorString("Error while writing compressed cache data");
        }
        help.Finish();
    }
    SetNoBackupFlag(path.c_str(), true);
    return ok;
}

bool LoadFromCache(ProceduralMaterialData& record, std::set<uint32_t>& loaded)
{
    if (!UsesCache(record) || (record.m_Flags & kSubstanceInputChangedSinceCache) != 0)
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string folder = cache.GetEntryFolder(GetSubstanceCacheFolderName(record.m_Hash), true);
    if (folder.empty())
        return false;
    std::vector<std::string> list;
    int64_t time = 0;
    if (!ReadCacheInfoFile(folder, &time, &list) || list.empty())
        return false;
    bool all = true;
    std::map<int32_t, SubstanceOutputData> outputs;
    for (const ProceduralTextureOutput& output : record.outputs)
    {
        if (output.textureInstanceID == 0)
            continue;
        const std::string path = OutputPath(folder, output);
        SubstanceOutputData data;
        if (ReadCachedOutput(path, output, data))
        {
            SubstanceOutputData& slot = outputs[output.textureInstanceID];
            SubstanceOnFree(slot.pixels);
            slot = data;
            loaded.insert(output.PackageUID());
        }
        else
        {
            DeleteFileOrDirectory(path.c_str());
            Unlist(list, path);
            all = false;
        }
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->TakeCachedOutputs(outputs);
    else
        for (auto& [id, data] : outputs)
            SubstanceOnFree(data.pixels);
    if (list.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return false;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    WriteCacheInfoFile(folder, list, now);
    cache.TouchEntry(folder, now);
    return all;
}

void WriteToCache(ProceduralMaterialData& record, const std::map<int32_t, SubstanceOutputData>& readyOutputs,
                  const std::set<uint32_t>& loaded)
{
    if (!UsesCache(record) ||
        (record.m_Flags & (kSubstanceCacheWritten | kSubstanceInputChangedSinceCache)) != 0)
        return;
    const std::string folder = GetCachingManager().GetCurrentCache().GetEntryFolder(
        GetSubstanceCacheFolderName(record.m_Hash), true);
    if (folder.empty())
        return;
    std::vector<std::string> list;
    int64_t time = 0;
    ReadCacheInfoFile(folder, &time, &list);
    for (const auto& [textureID, data] : readyOutputs)
    {
        const auto id = textureID;
        const auto output =
            std::find_if(record.outputs.begin(), record.outputs.end(),
                         [id](const ProceduralTextureOutput& o) { return o.textureInstanceID == id; });
        if (output == record.outputs.end() || loaded.count(output->PackageUID()) != 0)
            continue;
        const std::string path = OutputPath(folder, *output);
        if (WriteCachedOutput(path, *output, data))
        {
            if (std::find(list.begin(), list.end(), path) == list.end())
                list.push_back(path);
        }
        else
        {
            DeleteFileOrDirectory(path.c_str());
            Unlist(list, path);
        }
    }
    if (list.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return;
    }
    WriteCacheInfoFileNow(folder, list);
    record.m_Flags |= kSubstanceCacheWritten;
}
