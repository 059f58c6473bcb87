#pragma once

// Lets the calling thread meet files as an ordinary user would, although the tests run as
// root: a file-system user other than root loses root's permission overrides
// (capabilities(7)), so a file without read permission really cannot be read. Only the
// calling thread is affected; the previous user comes back when it goes.

#include <sys/fsuid.h>
#include <unistd.h>

class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        m_previous = uid_t(setfsuid(Nobody));
        m_active = uid_t(setfsuid(uid_t(-1))) == Nobody;
    }
    ~AsOrdinaryUser()
    {
        if (geteuid() == 0)
            setfsuid(m_previous);
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // False when root's overrides could not be given up here.
    bool works() const { return geteuid() != 0 || m_active; }

private:
    static constexpr uid_t Nobody = 65534;
    uid_t m_previous = 0;
    bool m_active = false;
};
