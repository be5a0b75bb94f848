// Replaced by the client context.
