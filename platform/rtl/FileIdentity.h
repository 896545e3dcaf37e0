// Which file or folder of the disk a name stands for, whatever its spelling: two names are the
// same folder when their identities are equal (a link is followed to what it names).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    auto operator<=>(const TFileIdentity&) const = default;
};

// nullopt for "" and for a name that cannot be turned into a host path or reached.
std::optional<TFileIdentity> FileIdentity(std::string_view Name);
