// Placeholder translation unit so the recovery library exists before its units do.
