/*
 * Builds a database failure from an SQLite result code and a message.
 */
#include "storage/DatabaseError.h"

DatabaseError::DatabaseError(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_message(message)
{
}
