// The engine's report as bytes: what one side writes the other reads back unchanged, whatever the
// texts hold, and lines it does not know, or that were cut short, are passed over.
#include "EngineReport.h"

#include <gtest/gtest.h>

TEST(EngineReport, EntriesComeBackAsWrittenAndUnknownLinesArePassedOver) {
    const EngineReportEntry written[] = {
        {EngineReportEntry::Refused, "Cannot write to /out/a\tb\\c: Permission denied.", "", ""},
        {EngineReportEntry::FolderNotMade, "database or disk is full\r\nsecond line", "Inbox\\Old\\\\New\\",
         "Inbox\\"},
        {EngineReportEntry::FolderNotMade, "ünïcødé €", "A\\", ""},
        {EngineReportEntry::ItemNotWritten, "the mailbox store could not take it: disk\tfull", "", ""},
        {EngineReportEntry::PartMissing, "No such file or directory", "", "", "its body file /tmp/x\\y.txt"},
        {EngineReportEntry::PartMissing, "", "", "", "its attachment \"a\tb\""},
    };
    QByteArray bytes = "from a newer engine\tsomething\n";
    for (const EngineReportEntry& entry : written) {
        const QByteArray line = FormatEngineReportLine(entry);
        EXPECT_EQ(line.count('\n'), 1) << "one entry is one line";
        EXPECT_TRUE(line.endsWith('\n'));
        bytes += line;
    }
    bytes += "folder\tonly two\tfields\npart\tonly one field\n\n";
    bytes += FormatEngineReportLine(written[0]).chopped(10); // cut short: no line end

    const std::vector<EngineReportEntry> read = ParseEngineReport(bytes);
    ASSERT_EQ(read.size(), std::size(written));
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].kind, written[i].kind) << i;
        EXPECT_EQ(read[i].reason, written[i].reason) << i;
        EXPECT_EQ(read[i].askedPath, written[i].askedPath) << i;
        EXPECT_EQ(read[i].placedIn, written[i].placedIn) << i;
        EXPECT_EQ(read[i].part, written[i].part) << i;
    }
}
