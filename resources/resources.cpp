// The resource library has no code of its own; its files are compiled in.
