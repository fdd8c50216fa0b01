return { version = "101" }
