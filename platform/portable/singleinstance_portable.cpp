#include "singleinstance.h"

// Without the abstract socket namespace there is no guard here: the memo runs on alone.
SingleInstance::SingleInstance(const QString &, QObject *parent) : QObject(parent)
{
    qWarning("velmora: no single-instance guard on this platform");
}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::socketName(const QString &, uint)
{
    return {};
}

void SingleInstance::acceptPending() {}
