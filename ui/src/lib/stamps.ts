// Reading the back end's timestamps.

// created_at and its kin are written by SQLite's CURRENT_TIMESTAMP: UTC, but
// without a zone mark, which the web view would read as local time and so
// shift every shown time by the shop's offset from UTC.
const sqliteStamp = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;

/** A stored timestamp as a date: the SQLite form as UTC, any other text as the web view reads it. */
export function readStamp(text: string): Date {
  return new Date(sqliteStamp.test(text) ? `${text.replace(" ", "T")}Z` : text);
}
