#pragma once
// Fixed texts of the Domino server and database listing (CLotusNotesReader::GetServerList and
// GetDatabaseList, LotusNotesReaderDomino.cpp).
#include <QString>

// The wizard's name for the local machine in the server list; the listing takes it (in any case)
// as the empty server name, which the library reads as the local installation.
inline const QString LOCAL_COMPUTER_SERVER_NAME = QStringLiteral("[LOCAL COMPUTER]");

inline const QString SERVER_LIST_ERROR = QStringLiteral("Unable to find server, please try after some time");
inline const QString DATABASE_LIST_ERROR =
    QStringLiteral("Unable to find database from server, please try after some time");
inline const QString NO_DATABASE_ON_SERVER_ERROR = QStringLiteral("No file found in selected server");
