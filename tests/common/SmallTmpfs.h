// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

// A 64 KiB tmpfs mounted on a temporary folder, to make a file system run full. Only
// root may mount (on Linux); `unavailable()` says why there is none, for QSKIP.
class SmallTmpfs
{
public:
    SmallTmpfs()
    {
#ifdef Q_OS_WIN
        m_why = QStringLiteral("a small tmpfs is Linux's");
#else
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=64k,mode=0755")
            != 0) {
            m_why = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
#endif
    }

    ~SmallTmpfs()
    {
#ifndef Q_OS_WIN
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }

    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    // Empty when mounted.
    QString unavailable() const { return m_why; }
    QString path() const { return m_dir.path(); }

    // Takes every free block with one file; true when the file system is full.
    bool fill(const QString &name = QStringLiteral("filler"))
    {
#ifdef Q_OS_WIN
        Q_UNUSED(name);
        return false;
#else
        const int fd = ::open(QFile::encodeName(m_dir.path() + QLatin1Char('/') + name).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        ssize_t n;
        do {
            n = ::write(fd, block.constData(), size_t(block.size()));
        } while (n > 0 || (n < 0 && errno == EINTR));
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
#endif
    }

private:
    QTemporaryDir m_dir;
    QString m_why;
    bool m_mounted = false;
};
