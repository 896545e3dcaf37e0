// Which file or folder of the disk a name stands for, whatever its spelling: two names are the
// same folder when their identities are equal (a link is followed to what it names). And a
// file's stamp: what tells, without reading it, that a file is no longer as it was seen.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    auto operator<=>(const TFileIdentity&) const = default;
};

// nullopt for "" and for a name that cannot be turned into a host path or reached.
std::optional<TFileIdentity> FileIdentity(std::string_view Name);

// The file's identity, size and modification time in nanoseconds; Links is how many names
// the file has (0 once it was deleted, or replaced by a rename over its name). Two stamps of a
// file are equal while nothing wrote it, cut it or put another file in its place, as far as
// the file system's clock tells writes apart.
struct TFileStamp {
    TFileIdentity Identity;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Links = 0;
    bool operator==(const TFileStamp&) const = default;
};

// nullopt when the name cannot be reached (a link is followed) or names a folder.
std::optional<TFileStamp> FileStamp(std::string_view Name);
// The stamp of an open handle's file; nullopt when the handle is not open.
std::optional<TFileStamp> HandleStamp(int Handle);

// An open handle's file's size and link count, asked without its times: a look at a file's
// times makes the next write to it take a fine-grained time (Linux 6.13 and later), which
// costs that write an update of the file's inode, more than the look itself. For a check
// made before every write. nullopt when the handle is not open.
struct TLinksAndSize {
    std::int64_t Size = 0;
    std::uint64_t Links = 0;
};
std::optional<TLinksAndSize> HandleLinksAndSize(int Handle);

// Sets a file's modification time to the nanosecond, its access time kept. False when the
// name cannot be reached or the time not set (only the file's owner may set a time of choice).
bool SetFileModifiedNs(std::string_view Name, std::int64_t Ns);

// A name's stamp asked for again and again: the name is turned into a host path once (and
// again only when nothing is found there any more), so each look is one status call.
class TFileStampWatch {
public:
    std::optional<TFileStamp> Stamp(std::string_view Name);

private:
    std::string FName, FHost;
};
