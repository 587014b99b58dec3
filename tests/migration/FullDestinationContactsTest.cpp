// Contacts migrated into a destination that fills up part way: an address-book entry is in the store
// with every field it has when there is room, or not at all, and the driver counts exactly the
// entries that are there.
#include "GWStoreView.h"
#include "MigrationRun.h"
#include "TestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
constexpr int kContacts = 40;

QString Name(int i) {
    return QString("Contact %1").arg(i, 2, 10, QLatin1Char('0'));
}

QJsonObject Description() {
    QJsonArray documents;
    for (int i = 0; i < kContacts; ++i) {
        const QString n = QString::number(i);
        // Standard fields and fields the address book learns from the first contact ("Office City").
        documents.append(
            QJsonObject{{"in", QJsonArray{"My Contacts"}},
                        {"items", QJsonObject{{"Form", "Person"},
                                              {"FullName", Name(i)},
                                              {"MailAddress", "contact" + n + "@example.com"},
                                              {"FirstName", "First " + n},
                                              {"MiddleInitial", "M"}, // what makes a document a contact
                                              {"LastName", "Last " + n},
                                              {"CompanyName", "Company " + n},
                                              {"JobTitle", "Title " + n},
                                              {"Department", "Department " + n},
                                              {"CellPhoneNumber", "+41 79 000 00 " + n},
                                              {"OfficeCity", "City " + n},
                                              {"Suffix", "Suffix " + n}}}});
    }
    return QJsonObject{{"databases", QJsonArray{QJsonObject{{"path", "mail/test.nsf"},
                                                            {"title", "Contacts"},
                                                            {"views", QJsonArray{"My Contacts"}},
                                                            {"documents", documents}}}}};
}

// Room for the template files (the largest is 244 KB) and some of the contacts.
void LimitFileSize() {
    struct rlimit limit {
        400 * 1024, 400 * 1024
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
}

// "name=value" of every field (and the e-mail address), for each entry of "Migrated Address Book"
// by its display name.
QMap<QString, QStringList> Entries(const QString& mailboxFolder) {
    QMap<QString, QStringList> entries;
    CGWStoreView view;
    EXPECT_TRUE(view.Open(mailboxFolder)) << view.ErrorText();
    for (const GWViewAddressBook& book : view.AddressBooks()) {
        if (book.name != "Migrated Address Book")
            continue;
        for (const GWViewEntry& entry : book.entries) {
            QStringList fields{"(e-mail address)=" + entry.emailAddress};
            for (const GWViewField& field : entry.fields)
                fields << field.name + "=" + field.value.ToString();
            EXPECT_FALSE(entries.contains(entry.displayName)) << entry.displayName;
            entries.insert(entry.displayName, fields);
        }
    }
    return entries;
}

int ItemsWritten(const QString& out) {
    for (const QString& line : out.split('\n'))
        if (line.startsWith("Items written: "))
            return line.mid(15).toInt();
    return -1;
}
} // namespace

class FullDestinationContacts : public MigrationRun {
protected:
    void SetUp() override { BuildNotes(Description()); }
    ToolResult Run(const QString& mailbox, const std::function<void()>& childSetup = {}) {
        QDir().mkpath(dir.path() + "/out");
        return RunTool("pavrel-migrate",
                       {"--program-folder", GetExeFolder(), "mail/test.nsf", dir.path() + "/out", mailbox},
                       notesDir(), childSetup);
    }
};

TEST_F(FullDestinationContacts, EachEntryIsWholeOrAbsentAndTheCountIsWhatIsThere) {
    // With room for everything: what each contact becomes.
    const ToolResult roomy = Run("Roomy");
    ASSERT_EQ(roomy.exitCode, 0) << roomy.err;
    const auto expected = Entries(mailboxFolder("Roomy"));
    ASSERT_EQ(expected.size(), kContacts);
    ASSERT_GE(expected.first().size(), 9) << "every contact has its fields";

    const ToolResult full = Run("Full", LimitFileSize);
    EXPECT_NE(full.exitCode, 0) << full.out;
    const int written = ItemsWritten(full.out);
    EXPECT_GT(written, 0) << "the limit leaves room for some contacts";
    EXPECT_LT(written, kContacts) << "the limit leaves no room for all contacts";

    const auto entries = Entries(mailboxFolder("Full"));
    // Every contact answered as written is there, and nothing else: the one being written when the
    // disk filled left no entry behind.
    EXPECT_EQ(entries.size(), written);
    for (int i = 0; i < written; ++i)
        EXPECT_TRUE(entries.contains(Name(i))) << Name(i);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        EXPECT_EQ(it.value(), expected.value(it.key())) << it.key() << " is not whole";
}
