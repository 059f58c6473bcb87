#pragma once

// Lets the test meet files as an ordinary user would, although the tests run as root: an
// effective user other than root loses root's permission overrides (capabilities(7)), so a
// file without read permission really cannot be read. The whole process changes, the saving
// thread too (glibc applies seteuid to every thread); root comes back when it goes, since the
// real and saved users stay root.

#include <QtGlobal>

#include <unistd.h>

class AsOrdinaryUser
{
public:
    AsOrdinaryUser() : m_wasRoot(geteuid() == 0)
    {
        if (m_wasRoot)
            m_active = seteuid(Nobody) == 0;
    }
    ~AsOrdinaryUser()
    {
        if (m_active && seteuid(0) != 0)
            qFatal("cannot become root again");
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // False when root's overrides could not be given up here.
    bool works() const { return !m_wasRoot || m_active; }

private:
    static constexpr uid_t Nobody = 65534;
    bool m_wasRoot = false;
    bool m_active = false;
};
