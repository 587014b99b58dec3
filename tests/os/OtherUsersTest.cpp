// What another local user can do to our windows: make or open the runtime folder (or a folder above
// it), place window descriptions, or listen on a socket of ours. Other users are made real where the
// tests run as root (chown, a child process that drops to another user); as any other user the cases
// that need a second user are skipped.
#include "OsPaths.h"
#include "OsWindow.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t kOtherUser = 65534;

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    ::lstat(Native(path).constData(), &st);
    return st.st_mode & 07777;
}

bool MakeFolder(const QString& path, mode_t mode, uid_t owner = ::geteuid()) {
    return QDir().mkpath(path) && ::chmod(Native(path).constData(), mode) == 0 &&
           ::lchown(Native(path).constData(), owner, owner) == 0;
}

// Points the runtime folder elsewhere for one test and back afterwards.
class RuntimeFolderOverride {
public:
    explicit RuntimeFolderOverride(const QString& folder) : m_saved(qgetenv("PAVREL_RUNTIME_DIR")) {
        qputenv("PAVREL_RUNTIME_DIR", folder.toUtf8());
    }
    ~RuntimeFolderOverride() { qputenv("PAVREL_RUNTIME_DIR", m_saved); }

private:
    QByteArray m_saved;
};

void WriteDescription(const QString& path, qint64 pid, const QString& className) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"pid":%1,"class":"%2","title":"t"})").arg(pid).arg(className).toUtf8());
}
} // namespace

TEST(RuntimeFolder, IsTakenOnlyWhenPrivateBelowSafeFolders) {
    const bool root = ::geteuid() == 0;
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString b = base.path();

    struct Case {
        const char* name;
        bool needsRoot;
        QString runtime;            // the configured runtime folder
        std::function<bool()> make; // lays out the folders; false when it could not
        const char* refusal;        // part of the refusal, or nullptr when the folder is taken
    };
    const Case cases[] = {
        {"missing levels are made", false, b + "/new/a/run", [] { return true; }, nullptr},
        {"own private folder", false, b + "/own/run", [&] { return MakeFolder(b + "/own/run", 0700); },
         nullptr},
        {"own folder below a sticky open one", false, b + "/sticky/run",
         [&] { return MakeFolder(b + "/sticky", 01777) && MakeFolder(b + "/sticky/run", 0700); }, nullptr},
        {"open folder holding another user's file", true, b + "/open/run",
         [&] {
             const QString file = b + "/open/run/w1-1.win";
             if (!MakeFolder(b + "/open/run", 0777))
                 return false;
             WriteDescription(file, ::getpid(), "Planted");
             return ::chown(Native(file).constData(), kOtherUser, kOtherUser) == 0;
         },
         "its mode is 0777, not 0700"},
        {"folder readable by others", false, b + "/readable/run",
         [&] { return MakeFolder(b + "/readable/run", 0755); }, "its mode is 0755, not 0700"},
        {"folder of another user", true, b + "/foreign/run",
         [&] { return MakeFolder(b + "/foreign/run", 0700, kOtherUser); }, "it belongs to user 65534"},
        {"link to a private folder", false, b + "/link/run",
         [&] {
             return MakeFolder(b + "/link/target", 0700) && QFile::link(b + "/link/target", b + "/link/run");
         },
         "it is a symbolic link"},
        {"open folder above", false, b + "/above/run",
         [&] { return MakeFolder(b + "/above", 0777) && MakeFolder(b + "/above/run", 0700); },
         "above it can be written by other users (mode 0777)"},
        {"group-writable folder above", false, b + "/group/run",
         [&] { return MakeFolder(b + "/group", 0770) && MakeFolder(b + "/group/run", 0700); },
         "above it can be written by other users (mode 0770)"},
        {"another user's folder above", true, b + "/theirs/run",
         [&] { return MakeFolder(b + "/theirs", 0755, kOtherUser) && MakeFolder(b + "/theirs/run", 0700); },
         "the folder "
         "%1/theirs above it belongs to user 65534"},
        {"link above into another user's folder", true, b + "/via/run",
         [&] {
             return MakeFolder(b + "/elsewhere", 0755, kOtherUser) &&
                    MakeFolder(b + "/elsewhere/run", 0700) && QFile::link(b + "/elsewhere", b + "/via");
         },
         "the folder "
         "%1/elsewhere above it belongs to user 65534"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root)
            continue; // only root can give a file to another user
        ASSERT_TRUE(c.make());
        const mode_t before = ModeOf(c.runtime);
        RuntimeFolderOverride configured(c.runtime);
        QString error;
        const QString folder = GetRuntimeFolder(&error);
        if (!c.refusal) {
            ASSERT_FALSE(folder.isEmpty()) << error;
            EXPECT_EQ(folder, QDir(c.runtime).canonicalPath() + "/");
            EXPECT_EQ(ModeOf(c.runtime), 0700u);
            COsWindow window;
            EXPECT_TRUE(window.Create("Usable", c.name)) << window.ErrorText();
            continue;
        }
        EXPECT_TRUE(folder.isEmpty());
        EXPECT_TRUE(error.startsWith(QStringLiteral("The runtime folder %1 cannot be used: ").arg(c.runtime)))
            << error;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal).arg(QDir(b).canonicalPath()))) << error;
        EXPECT_EQ(ModeOf(c.runtime), before) << "a refused folder is left as it was";
        // Neither end of a window works there, and a window made there says why.
        COsWindow window;
        EXPECT_FALSE(window.Create("Refused", c.name));
        EXPECT_EQ(window.ErrorText(), error);
        EXPECT_TRUE(FindWindow("Planted", "").isNull());
    }
}

TEST(OtherUsers, TheirWindowDescriptionsAreIgnoredAndKept) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const QString folder = GetRuntimeFolder();
    ASSERT_FALSE(folder.isEmpty());

    // A live window of ours whose description another user has taken over, and a stale description of
    // another user: neither is found, and the stale one is not cleaned up as if it were ours.
    COsWindow window;
    ASSERT_TRUE(window.Create("Taken", "taken"));
    const QString live = folder + window.Handle().id + ".win";
    ASSERT_EQ(::chown(Native(live).constData(), kOtherUser, kOtherUser), 0);
    const QString stale = folder + "w999999999-1.win";
    WriteDescription(stale, 999999999, "Stale");
    ASSERT_EQ(::chown(Native(stale).constData(), kOtherUser, kOtherUser), 0);

    EXPECT_TRUE(FindWindow("Taken", "").isNull());
    EXPECT_TRUE(FindWindow("", "taken").isNull());
    EXPECT_TRUE(FindWindow("Stale", "").isNull());
    EXPECT_TRUE(QFile::exists(stale));

    // Given back to us, the same description names the window again.
    ASSERT_EQ(::chown(Native(live).constData(), 0, 0), 0);
    EXPECT_EQ(FindWindow("Taken", ""), window.Handle());
    QFile::remove(stale);
}

TEST(OtherUsers, ASenderRefusesAListenerOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can listen as another user";
    const QString folder = GetRuntimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString name = "wforeign-1";
    const QByteArray socketPath = Native(folder + name + ".sock");

    // The socket and its description are ours; only the process listening on it is another user's.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int ready[2], report[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Plain system calls only: the test process has other threads. The child answers a request
        // as a window would, and reports how many bytes reached it.
        ::alarm(20);
        if (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0 || ::listen(listener, 4) != 0)
            ::_exit(2);
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(3);
        const int fd = ::accept(listener, nullptr, nullptr);
        int total = 0;
        bool answered = false;
        char buffer[256];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            total += int(n);
            if (!answered && total >= 28) {
                const unsigned char reply[8] = {'P', 'V', 'W', 'R', 1, 0, 0, 0};
                answered = ::write(fd, reply, sizeof reply) == ssize_t(sizeof reply);
            }
        }
        ::_exit(::write(report[1], &total, sizeof total) == ssize_t(sizeof total) ? 0 : 3);
    }
    ::close(listener);
    ::close(ready[1]);
    ::close(report[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    WriteDescription(folder + name + ".win", child, "Foreign");

    const OsWindowHandle target = FindWindow("Foreign", "");
    EXPECT_EQ(target.id, name) << "the description itself is ours and names a live process";
    qint32 result = 0;
    EXPECT_FALSE(SendMessage(target, WM_USER, 7, &result));
    CloseThreadConnections();
    int delivered = -1;
    EXPECT_EQ(::read(report[0], &delivered, sizeof delivered), ssize_t(sizeof delivered));
    EXPECT_EQ(delivered, 0) << "nothing of the request reaches the other user";

    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(report[0]);
    QFile::remove(folder + name + ".win");
    QFile::remove(QFile::decodeName(socketPath));
}
