#pragma once

// The memo window keeps its files beside the executable (HomeDir). A program that builds the
// real window therefore runs itself as a copy in a fresh temporary folder: the files it makes
// and reads are its own, whatever else runs from the build folder, and nothing is left behind.
//
//     int main(int argc, char **argv)
//     {
//         if (!HomeSandbox::isInside())
//             return HomeSandbox::run(argc, argv);
//         ...
//     }

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace HomeSandbox {

inline constexpr char Variable[] = "VELMORA_TEST_IN_SANDBOX";

// Whether this process is the copy in the temporary folder.
inline bool isInside()
{
    return qEnvironmentVariableIsSet(Variable);
}

// Copies the executable into a fresh temporary folder and runs the copy there with the same
// arguments; its result is this run's result.
inline int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QFileInfo(app.applicationFilePath()).fileName());
    if (!dir.isValid() || !QFile::copy(app.applicationFilePath(), copy)
        || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qCritical("cannot copy %s into a temporary folder", argv[0]);
        return 1;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(Variable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(copy, app.arguments().mid(1));
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        qCritical("the copy did not finish: %s", qPrintable(child.errorString()));
        return 1;
    }
    return child.exitCode();
}

// A file beside the executable.
inline QString path(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Empties the folder beside the executable but for the executable itself.
inline void clear()
{
    const QDir home(QCoreApplication::applicationDirPath());
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QFileInfo &entry : home.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == self)
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::setPermissions(entry.filePath(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(entry.filePath());
        }
    }
}

} // namespace HomeSandbox
