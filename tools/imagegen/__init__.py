"""Drawings of the images under Resources/ (see tools/make-images.py)."""
