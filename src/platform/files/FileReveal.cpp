/*
 * Keeps one replaceable handler in a function-local static that both methods reach; reveal calls
 * it when it is non-empty, else passes the path as text to showInFileManager.
 */
#include "platform/files/FileReveal.h"

#include "platform/files/FileManagerReveal.h"

namespace lumivane {

namespace {

FileReveal::Handler& replacement() {
    static FileReveal::Handler handler;
    return handler;
}

}  // namespace

void FileReveal::setHandler(Handler handler) { replacement() = std::move(handler); }

void FileReveal::reveal(const std::filesystem::path& file) {
    if (replacement()) replacement()(file);
    else showInFileManager(file.string());
}

}  // namespace lumivane
