// The pictures of lumora_art are compiled in as resources; this file only gives the library a translation
// unit of its own.
