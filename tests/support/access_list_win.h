#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Windows only: a file's, folder's or kernel object's access list as the tests read and set
// it, accounts named by their security identifiers in text form ("S-1-5-18").
namespace kestal::test::win {

inline const QString Everyone = QStringLiteral("S-1-1-0");
inline const QString Users = QStringLiteral("S-1-5-32-545");
inline const QString System = QStringLiteral("S-1-5-18");
inline const QString Administrators = QStringLiteral("S-1-5-32-544");
// Nobody on this computer: an account of another domain.
inline const QString Stranger = QStringLiteral("S-1-5-21-1111111111-2222222222-3333333333-1001");

QString currentUser();

struct AccessEntry {
    QString account;
    unsigned long rights = 0;
    bool allows = true;       // else it denies
    bool inheritOnly = false; // for what is made inside, not for the folder itself
    bool handedDown = false;  // inherited from the folder above
};

struct AccessList {
    bool read = false; // it could be read at all
    QString owner;
    bool isProtected = false; // nothing inherited from the folder above
    bool present = false;     // no list at all lets everyone do anything
    std::vector<AccessEntry> entries;
    // Who an entry lets do something to the object itself.
    QStringList admitted() const;
    // Whether one of them may change it, or what a folder holds.
    bool writableBy(const QString& account) const;
};

AccessList accessListOf(const QString& path);
AccessList accessListOfHandle(void* handle); // a kernel object's: a pipe, say

// Replaces the list of `path` by the one in `sddl` ("D:P(A;OICI;FA;;;WD)..."), protected or
// not as it says.
bool setAccessList(const QString& path, const QString& sddl);
bool setOwner(const QString& path, const QString& account);

// The same, read back: false, saying what the system kept, unless the accounts that may
// write, besides the user, the system and the administrators, are those `sddl` lets write.
// Wine 8 keeps no access list of a file's own: it reads one made from the Unix mode (the
// system, the owner, and everyone for the others' bits), sets one as a mode, which keeps
// the entries of everyone and of the user alone, and changes no owner.
bool setWritersExactly(const QString& path, const QString& sddl, QString& kept);
bool setOwnerExactly(const QString& path, const QString& account, QString& kept);
// Whether a list of the user, the system and the administrators set on a folder that everyone
// may write takes that right away; otherwise why not.
bool rightsCanBeTakenAway(QString& why);

} // namespace kestal::test::win
