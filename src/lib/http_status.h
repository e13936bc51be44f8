// The registered reason phrases of HTTP status codes, for the server's
// status lines and the sync post's error texts.
#ifndef BROVAN_LIB_HTTP_STATUS_H_
#define BROVAN_LIB_HTTP_STATUS_H_

// The reason phrase of `status`, or nullptr for a code without one: each
// caller says what stands in its place.
const char* http_reason_phrase(long status);

#endif  // BROVAN_LIB_HTTP_STATUS_H_
