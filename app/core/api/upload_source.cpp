/*
 * Turns a path or a byte array into a readable device; whether a path is set decides which, so
 * empty bytes still give a valid, empty device.
 */
#include "app/core/api/upload_source.h"

#include <QBuffer>
#include <QFile>

#include <utility>

namespace quillon {

UploadSource UploadSource::fromFile(QString path) {
    UploadSource source;
    source._path = std::move(path);
    return source;
}

UploadSource UploadSource::fromBytes(QByteArray bytes) {
    UploadSource source;
    source._bytes = std::move(bytes);
    return source;
}

QIODevice* UploadSource::openDevice(QObject* owner) const {
    if (_path) {
        auto* file = new QFile(*_path, owner);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            return nullptr;
        }
        return file;
    }
    auto* buffer = new QBuffer(owner);
    // QBuffer keeps its own implicitly shared copy, so the device does not depend on this
    // UploadSource staying alive.
    buffer->setData(_bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

}  // namespace quillon
