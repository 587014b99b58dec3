#pragma once
// The markers of the comment block in a contact's text: written by the Notes side, read by the
// engine's address-book writer. The block is "Comment :<COMMENT_START>", the comment's lines, and a
// line "<COMMENT_END>".
#include <QString>

inline const QString CONTACT_COMMENT_LABEL = QStringLiteral("Comment :");
inline const QString CONTACT_COMMENT_START_MARKER = QStringLiteral("<COMMENT_START>");
inline const QString CONTACT_COMMENT_END_MARKER = QStringLiteral("<COMMENT_END>");
