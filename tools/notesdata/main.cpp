// pavrel-notesdata: makes a Notes installation of our library with sample data.
//
//   pavrel-notesdata [--install FOLDER] --sample
//   pavrel-notesdata [--install FOLDER] DESCRIPTION.json
//
// Without --install the installation goes where the library looks for it ($PAVREL_NOTES_DIR, else
// ~/.local/share/pavrel/notes). The installation is made when it is missing; databases that exist
// already are refused, never overwritten.
#include "BuiltInSample.h"
#include "NotesDataBuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("pavrel-notesdata");
    QCommandLineParser parser;
    parser.setApplicationDescription("Builds a Notes installation with sample data for Pavrel Migrator.");
    parser.addHelpOption();
    const QCommandLineOption installOption("install", "The installation folder.", "folder");
    const QCommandLineOption sampleOption("sample", "Build the built-in sample.");
    parser.addOption(installOption);
    parser.addOption(sampleOption);
    parser.addPositionalArgument("description", "A JSON description of servers and databases.",
                                 "[description]");
    parser.process(app);

    QTextStream err(stderr);
    const QStringList positional = parser.positionalArguments();
    // Rejects both --sample with a file and neither of them, since either way isSet equals
    // !isEmpty; for example --sample a.json gives true == true and exits 2. More than one file
    // also exits 2, while later read, parse and build failures exit 1.
    if (parser.isSet(sampleOption) == !positional.isEmpty() || positional.size() > 1) {
        err << "Give either --sample or one description file.\n";
        return 2;
    }
    const QString installFolder =
        parser.isSet(installOption) ? parser.value(installOption) : NotesInstallation::Location();

    QJsonObject description;
    QString baseFolder;
    if (parser.isSet(sampleOption)) {
        description = BuiltInSampleDescription(QDateTime::currentDateTime());
    } else {
        QFile file(positional.first());
        if (!file.open(QIODevice::ReadOnly)) {
            err << "Cannot read " << file.fileName() << "\n";
            return 1;
        }
        // Zero-initialised so that errorString and offset can be printed even when parsing
        // succeeds but the top level is not an object.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // A well-formed JSON array also lands here; the message then reports no parse error, at
        // whatever offset the parser left.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            err << file.fileName() << ": not a JSON object (" << error.errorString() << " at " << error.offset
                << ")\n";
            return 1;
        }
        description = document.object();
        // Attachment files named in the description are resolved against the folder holding the
        // description file; for --sample baseFolder stays empty.
        baseFolder = QFileInfo(file).absolutePath();
    }

    CNotesDataBuilder builder;
    // On failure Build has removed every database this call made, so the corrected description can
    // be run again against the same installation.
    if (!builder.Build(description, installFolder, baseFolder)) {
        err << builder.ErrorText() << "\n";
        return 1;
    }
    QTextStream(stdout) << "Built " << builder.DatabaseCount() << " databases with "
                        << builder.DocumentCount() << " documents in " << installFolder << "\n";
    return 0;
}
