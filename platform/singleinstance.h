#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One memo per folder: two programs started from the same folder would overwrite each other's
// text. On Linux the first binds a socket in the abstract namespace named after the folder and
// the user; a later start finds it, connects (which asks the first to come to the front) and
// ends. An abstract name leaves no file anywhere and goes away with the process, even on a
// kill. Elsewhere the memo runs unguarded.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First,     // this program holds the folder; anotherStarted() tells of later starts
        Second,    // another program holds the folder (and has been told, when it answers)
        Unguarded, // the name is unusable (held by another user, no sockets): run on alone
    };

    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }

    // The abstract socket name for FOLDER and user UID (without the leading zero byte).
    static QByteArray socketName(const QString &folder, uint uid);

signals:
    // A later start from the same folder by the same user.
    void anotherStarted();

private:
    void acceptPending();

    Role m_role = Role::Unguarded;
    int m_listenFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
