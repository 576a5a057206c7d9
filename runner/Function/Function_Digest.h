// Digest built-ins: MD5 and SHA-1 of strings (as UTF-8 or as 16-bit units), of
// files and of buffer ranges.
#pragma once

struct SValue;
class CInstance;
class IBuffer;

// Registers md5_string_utf8, md5_string_unicode, md5_file, sha1_string_utf8,
// sha1_string_unicode and sha1_file (buffer_md5 and buffer_sha1 are buffer
// built-ins).
void RegisterDigestFunctions();

// The hex digest of bytes [offset, offset + size) of the buffer's whole block
// into result: size < 0 means the whole block; a wrap buffer takes the offset
// modulo its size and continues from the start past the end, others clamp the
// offset into the block and clip the range at its end.
void Buffer_DigestMD5(const IBuffer& buffer, int offset, int size, SValue& result);
void Buffer_DigestSHA1(const IBuffer& buffer, int offset, int size, SValue& result);

void F_md5_string_utf8(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_md5_string_unicode(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_md5_file(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_sha1_string_utf8(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_sha1_string_unicode(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_sha1_file(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
