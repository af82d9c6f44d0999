#include "gui/paths.hpp"
#include "gui/platform.hpp"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace tovelin::gui;

TEST(Platform, NamesTheSystemsFoldersAndDevices)
{
    EXPECT_EQ(platform::null_device(), "/dev/null");
    EXPECT_EQ(platform::temp_dir(), QDir::toNativeSeparators(QDir::tempPath()));
    EXPECT_FALSE(platform::temp_dir().endsWith(QDir::separator()));
    EXPECT_EQ(QDir::toNativeSeparators(QFileInfo(platform::executable_path()).canonicalPath()), BASE_DIR());
}

TEST(Platform, ProgramCarriesItsOwnIcon)
{
    const QIcon icon = platform::program_icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

TEST(Platform, TaskbarIdentityIsTheDesktopFileName)
{
    platform::set_taskbar_identity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(platform::app_user_model_id));
}
