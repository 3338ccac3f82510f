// Content lookup helpers live here.
