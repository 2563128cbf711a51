// The way every text-returning slot answers: the full length in bytes (without the zero), and
// the text with its zero copied only when it fits whole. A host calls once with a small buffer
// to learn the size, then again with one large enough.
#pragma once

int SizeQueryCopy(const char* text, int length, char* buffer, int bufferSize);
