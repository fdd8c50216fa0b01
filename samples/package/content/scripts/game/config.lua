return { version = "100" }
