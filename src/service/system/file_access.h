#pragma once

#include <string>

namespace kestal::sys {

// Who may change or enter a file or folder, as far as the rules of this program ask: the
// settings folder must be the user's alone, the folder of the single-instance lock too, and
// the network module and its folder may be written by their owner only.
struct FileAccess {
    enum class Kind { Missing, Folder, Regular, Other };
    enum class Owner { User, System, Other }; // System: root, or the system's own accounts
    // Who besides the owner may write it: nobody, the owner's own group (a group of the owner
    // alone, as desktops that give each user one make it: the owner's primary group, named as
    // the owner, with no other member), another group (a shared one too), or everyone.
    enum class Writers { OwnerOnly, OwnersGroup, OtherGroup, Everyone };

    Kind kind = Kind::Missing;
    Owner owner = Owner::Other;
    Writers writers = Writers::Everyone;
    bool privateToOwner = false; // nobody but the owner may read, write or enter it
    // A folder whose entries only their own owner (or the folder's) may rename or remove, as
    // in /tmp: whoever may write it cannot take the place of an entry of someone else's.
    bool entriesKeptByOwners = false;
    std::string error; // the system's words when it could not be examined
};

// What `path` is, following a link there to what it leads to.
FileAccess fileAccess(const std::string& path);
// The same of a link there itself: a link is Kind::Other.
FileAccess fileAccessOfLink(const std::string& path);

// Makes the folder `path` (its parent must be there), the user's alone from the start; true
// when it was made or was there already, whoever's it is.
bool makeFolder(const std::string& path);

// Takes away every right of others on the user's own folder, keeping the owner's. False
// with the reason in `why` when the system refuses.
bool makePrivateToOwner(const std::string& folder, std::string& why);

// `path` with every link and "." or ".." resolved, or `path` itself when it cannot be.
std::string resolvedPath(const std::string& path);

} // namespace kestal::sys
