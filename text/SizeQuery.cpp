#include "text/SizeQuery.h"

#include <string.h>

int SizeQueryCopy(const char* text, int length, char* buffer, int bufferSize) {
    if (length < 0) length = 0;
    // The zero must fit too: a buffer exactly as long as the text gets nothing.
    if (buffer != nullptr && length < bufferSize) {
        if (length > 0) memcpy(buffer, text, static_cast<size_t>(length));
        buffer[length] = 0;
    }
    return length;
}
