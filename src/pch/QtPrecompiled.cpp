// The translation unit that builds the precompiled Qt header.
