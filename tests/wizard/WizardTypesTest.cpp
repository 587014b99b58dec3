// The mailbox names derived from database paths and the remote mailbox path of an engine start.
#include "WizardTypes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(MailboxNameFromPath, CutsTheFileNameAtItsLastDot) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"", ""},
        {"C:\\Mail\\jsmith.nsf", "jsmith"},
        {"mail\\a.b.nsf", "a.b"},                    // the last dot, not the first
        {"/home/me/notes/John.Doe.nsf", "John.Doe"}, // a local path on this platform
        {"mail/sub\\mixed.nsf", "mixed"},
        {"C:\\data\\mail", "mail"}, // no dot: the file name itself, never empty
        {"/data/.nsf", ".nsf"},     // nothing before the dot: the file name itself
        {"/data/folder/", ""},      // no file name at all
        {"plain.nsf", "plain"},
        {"/x/we:ird*na?me\"<>|.nsf", "we_ird_na_me____"}, // characters a mailbox name may not hold
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailboxNameFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(RemoteMailboxPath, JoinsDestinationAndMailboxName) {
    const struct {
        const char* destination;
        const char* group;
        const char* nsf;
        const char* expected;
    } cases[] = {
        {"/out", "PAVREL_GROUP", "/mail/jsmith.nsf", "/out/jsmith"},
        {"/out//", "PAVREL_GROUP", "/mail/John.Doe.nsf", "/out/John.Doe"}, // trailing separators
        {"D:\\Out\\\\", "pavrel_group", "C:\\Mail\\John.Doe.nsf", "D:\\Out/John.Doe"},
        {"/out/", "Pavrel_Group", "mail\\archive", "/out/archive"}, // default group in any case, no dot
        {"/out", "SALES", "/mail/jsmith.nsf", "/out/SALES"},        // a named group keeps its name
        {"/", "SALES", "/mail/x.nsf", "/SALES"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoteMailboxPath(QString::fromUtf8(c.destination), QString::fromUtf8(c.group),
                                    QString::fromUtf8(c.nsf)),
                  QString::fromUtf8(c.expected))
            << c.destination << " " << c.group << " " << c.nsf;
}
