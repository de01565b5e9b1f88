#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The sign-in services' tokens: kept in the SecretStore under their key names. A value that an older
// release left in the plain settings under the same key is still read, and moved to the secret store.
namespace sorvane::credentials {

QCoro::Task<std::optional<QString>> read(QString key);
// Also drops a plain copy. False when the secret store could not keep it.
QCoro::Task<bool> write(QString key, QString value);
// From both places.
QCoro::Task<> remove(QString key);

}  // namespace sorvane::credentials
