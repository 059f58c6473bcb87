#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One memo per folder: two programs started from the same folder would overwrite each other's
// text. On Linux the first takes the lock of a file in the folder (.velmora.lock, opened for
// writing: any user who may write the folder, through any path to it) and binds a socket in the
// abstract namespace named after the folder's device and inode and the user; a later start
// finds the lock held, connects (which asks the first to come to the front when it is the same
// user's) and ends. Both go with the process, even on a kill. Where no lock file can be made
// (a folder that may not be written), the socket alone guards. Elsewhere the memo runs
// unguarded.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First,     // this program holds the folder; anotherStarted() tells of later starts
        Second,    // another program holds the folder (and has been told, when it answers)
        Unguarded, // neither the lock nor the name is usable: run on alone
    };

    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }

    // The abstract socket name for FOLDER (its device and inode; its path when it cannot be
    // read) and user UID (without the leading zero byte).
    static QByteArray socketName(const QString &folder, uint uid);

signals:
    // A later start from the same folder by the same user.
    void anotherStarted();

private:
    void acceptPending();

    Role m_role = Role::Unguarded;
    int m_listenFd = -1;
    int m_lockFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
