#pragma once

#include <QByteArray>

// Bytes that look random and are the same on every run: the top byte of each step of a
// xorshift32 generator started at `seed`. For firmware images and other payloads where every
// byte must arrive as it was sent.
inline QByteArray pseudoRandomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    quint32 state = seed;
    for (char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}
