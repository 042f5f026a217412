-- The version of the collator that put the UNICODE_NOCASE indexes in order.
-- An ICU release may change that order: a database opened under another
-- version has its indexes rebuilt (see DatabaseSchema::refreshCollation).
ALTER TABLE DATABASE_INFO ADD COLUMN CollationVersion VARCHAR(64);
