/*
 * Checks what the platform functions report about the running system: the null device, the
 * program's folder, the temporary folder, the icon and the desktop file name. The tests of the
 * temporary folder share a fixture that saves TMPDIR and XDG_RUNTIME_DIR and puts them back
 * afterwards, because the environment belongs to the whole process. They build folders in a
 * scratch folder, point the variables at them and compare temp_dir() with the folder that should
 * win. One table varies which folders exist, the other their mode and owner.
 */
#include "gui/paths.hpp"
#include "gui/platform.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovelin::gui;

TEST(Platform, NamesTheSystemsFoldersAndDevices)
{
    EXPECT_EQ(platform::null_device(), "/dev/null");
    // canonicalPath() resolves links, so BASE_DIR() has to be free of links too and use native
    // separators.
    EXPECT_EQ(QDir::toNativeSeparators(QFileInfo(platform::executable_path()).canonicalPath()), BASE_DIR());
}

// The temporary folder follows TMPDIR and XDG_RUNTIME_DIR, which each case sets or unsets.
class TemporaryFolder : public ::testing::Test {
protected:
    static constexpr const char* variables[] = {"TMPDIR", "XDG_RUNTIME_DIR"};
    void SetUp() override
    {
        // An unset variable is kept as nullopt, apart from one set to an empty text, so that
        // TearDown() can unset it again.
        for (const char* name : variables)
            saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt);
    }
    void TearDown() override
    {
        // Relies on SetUp() having saved the values in the order of `variables`.
        for (std::size_t i = 0; i < saved.size(); ++i)
            set(variables[i], saved[i]);
    }
    static void set(const char* name, const std::optional<QString>& value)
    {
        value ? qputenv(name, QFile::encodeName(*value)) : qunsetenv(name);
    }
    QString in_scratch(const char* name) const { return QDir(scratch.path()).filePath(QString::fromUtf8(name)); }

    QTemporaryDir scratch;
    std::vector<std::optional<QString>> saved;
};

TEST_F(TemporaryFolder, IsTheFirstOfTmpdirAndTheRuntimeFolderThatIsAFolderElseTmp)
{
    ASSERT_TRUE(QDir(scratch.path()).mkdir("tmp") && QDir(scratch.path()).mkdir("runtime"));
    // mkdir() leaves the mode to the umask; under 002 it would be 0775, which is open to the group
    // and would be refused.
    for (const char* folder : {"tmp", "runtime"})
        ASSERT_EQ(::chmod(QFile::encodeName(in_scratch(folder)).constData(), 0700), 0);
    QFile file(in_scratch("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    struct Case {
        // nullopt unsets the variable, while an optional holding an empty QString sets it to an
        // empty text. Both must be passed over.
        std::optional<QString> tmpdir, runtime;
        QString expected;
    };
    for (const Case& c : {
             Case{in_scratch("tmp") + "/", in_scratch("runtime"), in_scratch("tmp")},
             Case{in_scratch("gone"), in_scratch("runtime"), in_scratch("runtime")},
             Case{in_scratch("file"), in_scratch("runtime"), in_scratch("runtime")},
             Case{QString(), in_scratch("gone"), QStringLiteral("/tmp")},
             Case{std::nullopt, std::nullopt, QStringLiteral("/tmp")},
         }) {
        set("TMPDIR", c.tmpdir);
        set("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(platform::temp_dir(), c.expected) << c.tmpdir.value_or("(unset)").toStdString();
    }
}

// Only a folder in which no other user can remove or replace this user's files is taken: its own and
// closed to group and others, or sticky (as /tmp) and this user's or root's.
TEST_F(TemporaryFolder, IsOneThatNoOtherUserCanRemoveFilesFrom)
{
    struct Case {
        const char* name;
        mode_t mode;
        std::optional<uid_t> owner;  // none: this user
        bool taken;
    };
    std::vector<Case> cases = {
        {"own", 0700, std::nullopt, true},
        {"own-readable", 0755, std::nullopt, true},
        {"group-writable", 0770, std::nullopt, false},
        {"world-writable", 0777, std::nullopt, false},
        {"sticky-shared", 01777, std::nullopt, true},
    };
    // Only root can give a folder to another user and still create files in it: another user's runtime
    // folder kept through su.
    constexpr uid_t nobody = 65534;
    if (::geteuid() == 0)
        cases.insert(cases.end(),
                     {{"others-private", 0700, nobody, false}, {"others-sticky", 01777, nobody, false}});
    ASSERT_TRUE(QDir(scratch.path()).mkdir("runtime"));
    // The fallback must be acceptable itself, or a refused case would end in /tmp and not in
    // "runtime".
    ASSERT_EQ(::chmod(QFile::encodeName(in_scratch("runtime")).constData(), 0700), 0);
    set("XDG_RUNTIME_DIR", in_scratch("runtime"));
    for (const Case& c : cases) {
        const QByteArray path = QFile::encodeName(in_scratch(c.name));
        ASSERT_EQ(::mkdir(path.constData(), 0700), 0) << c.name;
        // Unlike the mode given to mkdir(), this one is not cut by the umask, so 0777 and 01777
        // are reached in full.
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0) << c.name;
        if (c.owner) {
            ASSERT_EQ(::chown(path.constData(), *c.owner, *c.owner), 0) << c.name;
        }
        set("TMPDIR", in_scratch(c.name));
        const QString expected = in_scratch(c.taken ? c.name : "runtime");
        EXPECT_EQ(platform::temp_dir().toStdString(), expected.toStdString()) << c.name;
    }
}

TEST(Platform, ProgramCarriesItsOwnIcon)
{
    const QIcon icon = platform::program_icon();
    ASSERT_FALSE(icon.isNull());
    // An icon made from a file name is not null even when the file cannot be loaded; only drawing
    // it shows that there is an image.
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

TEST(Platform, TaskbarIdentityIsTheDesktopFileName)
{
    platform::set_taskbar_identity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(platform::app_user_model_id));
}
